// A normal start says nothing on the terminal: the log goes to lanehop.log in the data
// directory, and to the terminal only with --verbose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Log.h"
#include "support/Process.h"

namespace lhtest {
namespace {

class AppStart : public ::testing::Test {
 protected:
  AppStart() : scratch(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  std::string Log() { return ReadFile(scratch / "data/lanehop.log"); }
  ScratchDir scratch;
};

TEST_F(AppStart, HeadlessOnAFreshDataDirectoryTheTerminalStaysQuietAndTheLogHasTheLines) {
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

TEST_F(AppStart, AWindowUnderXvfbWithNoSoundCardKeepsTheTerminalQuiet) {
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

// A log that cannot be written (a full disk) says so once on the terminal; the run goes on.
TEST_F(AppStart, ALogThatCannotBeWrittenSaysSoOnceAndTheRunGoesOn) {
  std::string script;  // an error line a frame: far more than the disk takes
  for (int frame = 1; frame <= 60; ++frame) script += std::to_string(frame) + " click Canvas/Nowhere\n";
  WriteFile(scratch / "input.txt", script);
  // A file size limit makes every write past 512 bytes fail, as a full disk does (the signal
  // that would stop the program at the limit is ignored, so the write itself fails).
  ProcessResult r = RunShell("trap '' XFSZ; ulimit -f 1; exec " + Quote(LH_APP_BINARY) + " --headless --frames 120" +
                                 " --data-dir " + Quote((scratch / "data").string()) + " --input " +
                                 Quote((scratch / "input.txt").string()),
                             scratch.Path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "lanehop: cannot write the log " + (scratch / "data/lanehop.log").string() +
                       " (File too large): its later lines are lost\n");
  std::string log = Log();
  EXPECT_TRUE(log.starts_with("[info] ")) << log;  // what fitted is there
  EXPECT_LE(log.size(), 512u);
}

TEST(AppLogFile, IsANewPlainFileEachStartAndStopsGrowingAtItsCap) {
  ScratchDir scratch("logfile");
  const std::string path = (scratch / "lanehop.log").string(), target = (scratch / "target.txt").string();
  WriteFile(target, "keep me");
  std::filesystem::create_symlink(target, path);
  lh::LogCapture quiet;  // no echo; the capture's own lines are dropped with it
  ASSERT_TRUE(lh::Log::OpenFile(path));
  EXPECT_EQ(ReadFile(target), "keep me") << "a link at the path is replaced, not written through";
  EXPECT_FALSE(std::filesystem::is_symlink(path));

  const std::string line(100, 'x');
  for (size_t written = 0; written < lh::Log::kMaxFileBytes + (size_t{1} << 20); written += line.size())
    lh::Log::Error(line);
  lh::Log::CloseFile();
  std::string log = ReadFile(path);
  EXPECT_LE(log.size(), lh::Log::kMaxFileBytes + 100);
  EXPECT_TRUE(log.ends_with("[error] " + line + "\n[info] The log is full: later lines are left out\n"));
}

}  // namespace
}  // namespace lhtest
