// The change hook: told of every file Storage changed (the web build syncs the browser's
// storage from it), and of nothing that failed.
#include <cerrno>
#include <filesystem>


#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/Storage.h"
#include "support/Process.h"

namespace lhtest {
namespace {

namespace fs = std::filesystem;

// Collects the paths given to the change hook in a list and compares it after each Storage
// operation. Both hooks are static, so the fixture installs its own for each test and clears them
// before its members go. The hook captures the fixture and would otherwise write to a dead list.
class PlatformStorageChangesTest : public ::testing::Test {
 protected:
  PlatformStorageChangesTest() {
    storage.SetDataDirectory(dir.Path().string());
    // Installed after the directory is set, so nothing done during that set-up can enter the list.
    lh::Storage::SetChangeHook([this](const std::string& path) { changed.push_back(path); });
  }
  ~PlatformStorageChangesTest() override {
    lh::Storage::SetChangeHook(nullptr);
    lh::Storage::SetFaultHook(nullptr);
  }
  std::string Path(const char* name) const { return (dir / name).string(); }

  lh::LogCapture log;
  ScratchDir dir{"changes"};
  lh::Storage storage;
  std::vector<std::string> changed;
  const std::vector<uint8_t> bytes{1, 2, 3};
};

TEST_F(PlatformStorageChangesTest, AReplaceAndAMoveAsideAreEachToldOnce) {
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(Path("player.fun"), bytes));
  EXPECT_EQ(changed, std::vector<std::string>{Path("player.fun")});
  ASSERT_TRUE(lh::Storage::MoveAside(Path("player.fun"), Path("player.fun.damaged")));
  // Moving aside reports the name that was left, not the new ".damaged" one.
  EXPECT_EQ(changed, (std::vector<std::string>{Path("player.fun"), Path("player.fun")}));
}

TEST_F(PlatformStorageChangesTest, AWriteThroughALinkNamesTheFileReplaced) {
  fs::create_directory(dir / "real");
  fs::create_symlink(dir / "real" / "player.fun", dir / "player.fun");
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(Path("player.fun"), bytes));
  // The hook gets the resolved target, since the link itself is unchanged.
  EXPECT_EQ(changed, std::vector<std::string>{(dir / "real" / "player.fun").string()});
}

TEST_F(PlatformStorageChangesTest, FailedChangesAreNotTold) {
  // A nonzero result makes the call fail with that errno; zero lets it through.
  lh::Storage::SetFaultHook([](lh::FsCall call, const std::string&) { return call == lh::FsCall::Rename ? EIO : 0; });
  EXPECT_FALSE(lh::Storage::ReplaceAtomically(Path("player.fun"), bytes));
  EXPECT_FALSE(lh::Storage::MoveAside(Path("player.fun"), Path("aside")));
  EXPECT_TRUE(changed.empty());
}

}  // namespace
}  // namespace lhtest
