// lanehop: play in a window, or run headless for tests, bots and benchmarks.
#include <cstdio>
#include <cstring>

#include "app/App.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(lh::app::Usage(), stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs(lh::app::VersionLine(), stdout);
      return 0;
    }
  }
  lh::app::Options options;
  std::string error;
  if (!lh::app::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "lanehop: %s\n%s", error.c_str(), lh::app::Usage());
    return 2;
  }
  return lh::app::Run(options);
}
