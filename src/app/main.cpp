// lanehop: play in a window, or run headless for tests, bots and benchmarks. In the browser
// (the web build), the page's animation frames drive the same game one frame at a time.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/App.h"
#include "app/ExitStatus.h"
#include "app/Options.h"
#include "app/WebGlue.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(lh::app::Usage(), stdout);
      return lh::app::ExitStatus(lh::app::Ending::kDone);
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs(lh::app::VersionLine(), stdout);
      return lh::app::ExitStatus(lh::app::Ending::kDone);
    }
  }
  lh::app::Options options;
  std::string error;
  if (!lh::app::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "lanehop: %s\n%s", error.c_str(), lh::app::Usage());
    return lh::app::ExitStatus(lh::app::Ending::kBadOption);
  }
#ifdef __EMSCRIPTEN__
  return lh::app::RunInBrowser(options);  // at once: the runtime stays, the page's frames run on
#else
  return lh::app::Run(options);
#endif
}
