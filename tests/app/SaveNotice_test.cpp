// The main menu's save notice in the real level: hidden while progress is saved, and naming
// the reason when the data directory's lock is taken by another copy or cannot be taken at
// all (ENOLCK, as on an NFS home without a lock daemon), which are not the same fault.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "registry/GameClasses.h"
#include "platform/Storage.h"
#include "platform/Ui.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

class AppSaveNotice : public GameTest {
 protected:
  ~AppSaveNotice() override { lh::Storage::SetFaultHook(nullptr); }
};

TEST_F(AppSaveNotice, NamesWhyProgressIsNotSaved) {
  const std::filesystem::path dir = dataDir / "notice";
  struct Case {
    const char* name;
    int lockError;  // the error taking the lock gives, 0 for none
    bool otherCopy;
    bool unreadableSave;
    const char* notice;  // empty: no notice
  };
  const Case cases[] = {
      {"progress saved", 0, false, false, ""},
      {"another copy running", 0, true, false, "Another copy of the game is running: progress is not saved."},
      {"no lock support", ENOLCK, false, false, "Progress is not saved: the save folder's disk has no locks."},
      // Any other reason is the log's to give, with its path and cause.
      {"a save that cannot be read", 0, false, true, "Progress cannot be saved this session: lanehop.log says why."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGameStatics();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string lockPath = (dir / "instance.lock").string(), savePath = (dir / "player.fun").string();
    int other = -1;
    if (c.otherCopy) {  // a lock of another open file counts as another process's
      other = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    }
    if (c.unreadableSave) lh::Storage::ReplaceAtomically(savePath, std::vector<uint8_t>{1, 2, 3});
    lh::Storage::SetFaultHook([&](lh::FsCall call, const std::string& path) {
      if (call == lh::FsCall::Lock && path == lockPath) return c.lockError;
      if (call == lh::FsCall::Read && path == savePath && c.unreadableSave) return EIO;
      return 0;
    });
    {
      lh::World w;
      w.GetStorage().SetDataDirectory(dir.string());
      w.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets");
      lh::LoadResult r = lh::LevelLoader::LoadFile(w, std::string(LH_SOURCE_DIR) + "/assets/level.json");
      ASSERT_TRUE(r.ok) << r.error;
      w.Step(dt);
      lh::Transform* notice = w.Find("Canvas")->GetTransform().Find("MainMenu/SaveNotice");
      ASSERT_NE(notice, nullptr);
      EXPECT_TRUE(w.Find("Canvas")->GetTransform().Find("MainMenu")->Object().ActiveSelf());
      EXPECT_EQ(notice->Object().ActiveSelf(), *c.notice != '\0');
      if (*c.notice) {
        EXPECT_EQ(notice->Object().GetComponentInChildren<lh::TextLabel>(true)->text, c.notice);
      }
    }
    lh::Storage::SetFaultHook(nullptr);
    if (other >= 0) ::close(other);
  }
}

}  // namespace
}  // namespace lhtest
