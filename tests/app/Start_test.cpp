// A normal start says nothing on the terminal: the log goes to lanehop.log in the data
// directory, and to the terminal only with --verbose.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/Process.h"

namespace lhtest {
namespace {

class Start : public ::testing::Test {
 protected:
  Start() : scratch(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  std::string Log() { return ReadFile(scratch / "data/lanehop.log"); }
  ScratchDir scratch;
};

TEST_F(Start, HeadlessOnAFreshDataDirectoryTheTerminalStaysQuietAndTheLogHasTheLines) {
  WriteFile(scratch / "input.txt", "3 click Canvas/Nowhere\n");  // one error line for sure
  const std::vector<std::string> args = {"--headless", "--frames", "10", "--input", (scratch / "input.txt").string()};
  ProcessResult quiet = RunGame(args, scratch);
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  std::string log = Log();
  EXPECT_NE(log.find("[error] " + (scratch / "input.txt").string() + " line 1: no button at Canvas/Nowhere\n"),
            std::string::npos)
      << log;

  // --verbose shows the same lines; each start replaces the last run's log.
  std::filesystem::remove_all(scratch / "data");
  ProcessResult verbose = RunGame({args[0], args[1], args[2], args[3], args[4], "--verbose"}, scratch);
  EXPECT_EQ(verbose.exitCode, 0);
  EXPECT_EQ(verbose.err, Log());
  ASSERT_EQ(RunGame({"--headless", "--frames", "1"}, scratch).exitCode, 0);
  EXPECT_EQ(Log().find("Nowhere"), std::string::npos) << Log();
}

TEST_F(Start, AWindowUnderXvfbWithNoSoundCardKeepsTheTerminalQuiet) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // No ALSOFT_DRIVERS here: the sound libraries probe the machine as on a player's first start.
  ProcessResult r = RunShell("xvfb-run -a " + Quote(LH_APP_BINARY) + " --data-dir " +
                                 Quote((scratch / "data").string()) + " --frames 5 --software",
                             scratch.Path());
  if (r.exitCode != 0 && r.err.find("Xvfb failed to start") != std::string::npos)
    GTEST_SKIP() << "no X server could start: " << r.err;
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_NE(Log().find("First frame shown"), std::string::npos) << Log();
}

}  // namespace
}  // namespace lhtest
