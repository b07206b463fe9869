// Started for a window where no display can be opened, the game says so in one line and exits
// 1: it never plays on unseen in SDL's offscreen driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "support/Process.h"

namespace lhtest {
namespace {

struct Case {
  const char* name;
  const char* env;   // env(1)'s arguments for the run, which has no DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER
  const char* args;  // after --frames 10
  int exitCode;
  const char* err;  // the whole terminal output
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"NoDisplayAtAll", "", "", 1,
     "lanehop: no display: neither X11 nor Wayland could be opened (DISPLAY is not set, WAYLAND_DISPLAY is not set); "
     "run with --headless for no window\n"},
    // No session at all: libwayland, asked without a runtime directory, would add a line.
    {"NoSessionEither", "-u XDG_RUNTIME_DIR", "", 1,
     "lanehop: no display: neither X11 nor Wayland could be opened (DISPLAY is not set, WAYLAND_DISPLAY is not set); "
     "run with --headless for no window\n"},
    {"AnX11DisplayThatIsNotThere", "DISPLAY=:4093", "", 1,
     "lanehop: no display: neither X11 nor Wayland could be opened (DISPLAY=:4093 cannot be opened, WAYLAND_DISPLAY "
     "is not set); run with --headless for no window\n"},
    {"HeadlessNeedsNone", "", "--headless", 0, ""},
    // Named on purpose, a driver that shows nothing is taken: tests drive the window code so.
    {"ADriverAskedForByName", "SDL_VIDEODRIVER=dummy", "--software", 0, ""},
};

class AppNoDisplay : public ::testing::TestWithParam<Case> {};

TEST_P(AppNoDisplay, SaysSoInOneLineUnlessAskedForNoWindow) {
  const Case& c = GetParam();
  ScratchDir scratch(std::string("no-display-") + c.name);
  std::filesystem::create_directories(scratch / "run");  // no Wayland socket in it
  ProcessResult r = RunShell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ALSOFT_DRIVERS=null XDG_RUNTIME_DIR=" +
                                 Quote((scratch / "run").string()) + " env " + c.env + " " + Quote(LH_APP_BINARY) +
                                 " --data-dir " + Quote((scratch / "data").string()) + " --frames 10 " + c.args,
                             scratch.Path());
  EXPECT_EQ(r.exitCode, c.exitCode);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(AppStart, AppNoDisplay, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace lhtest
