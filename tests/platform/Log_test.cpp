// The log's file of a copy of the game that does not hold the data directory: the first name
// no other copy holds, never a file another copy writes, a link or a FIFO planted at a name.
#include "platform/Log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/Process.h"

namespace lhtest {
namespace {

namespace fs = std::filesystem;

TEST(PlatformLogFile, ASideLogTakesTheFirstFreeNameAndLeavesEveryOtherFileAlone) {
  ScratchDir scratch("side-log");
  const std::string first = (scratch / "a.log").string(), second = (scratch / "b.log").string(),
                    elsewhere = (scratch / "elsewhere.txt").string();
  struct Case {
    const char* name;
    std::function<void()> plant;  // what is at the first name
    bool firstTaken;
  };
  int held = -1;
  const Case cases[] = {
      {"nothing", [] {}, true},
      {"an old log", [&] { WriteFile(first, "an old run's lines\n"); }, true},
      {"another copy's log",
       [&] {
         WriteFile(first, "another copy's lines\n");
         held = ::open(first.c_str(), O_WRONLY | O_CLOEXEC);
         ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
       },
       false},
      {"a link to another file", [&] { fs::create_symlink(elsewhere, first); }, false},
      {"a dangling link", [&] { fs::create_symlink((scratch / "nowhere").string(), first); }, false},
      {"a second name of another file", [&] { fs::create_hard_link(elsewhere, first); }, false},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(first.c_str(), 0600), 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(first), fs::remove(second), fs::remove(scratch / "nowhere");
    WriteFile(elsewhere, "someone's file\n");
    c.plant();
    const std::string before = fs::is_regular_file(first) ? ReadFile(first) : "";
    {
      lh::LogCapture quiet;
      std::string error;
      EXPECT_EQ(lh::Log::OpenFreeFile({first, second}, &error), c.firstTaken ? first : second) << error;
      lh::Log::Info("this run's line");
      lh::Log::CloseFile();
    }
    EXPECT_EQ(ReadFile(c.firstTaken ? first : second), "[info] this run's line\n");
    if (!c.firstTaken && fs::is_regular_file(first)) {
      EXPECT_EQ(ReadFile(first), before);
    }
    EXPECT_EQ(ReadFile(elsewhere), "someone's file\n");
    EXPECT_FALSE(fs::exists(scratch / "nowhere"));
    if (held >= 0) ::close(held), held = -1;
  }
  // Every name held: no file, and the reason.
  fs::remove(first);
  held = ::open(first.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  std::string error;
  EXPECT_EQ(lh::Log::OpenFreeFile({first}, &error), "");
  EXPECT_EQ(error, "every log file is held by another copy of the game, up to " + first);
  ::close(held);
}

}  // namespace
}  // namespace lhtest
