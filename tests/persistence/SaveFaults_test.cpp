// The save under faults: every way a failing disk, a second copy of the game or an odd file at
// the save path could lose the player's progress ends with the old file as it was.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/GameFixture.h"
#include "support/Process.h"

#include "gameflow/GameRecord.h"
#include "persistence/NrbfCodec.h"
#include "persistence/SaveSystem.h"
#include "platform/Storage.h"
#include "player/MainPlayer.h"

namespace lhtest {
namespace {

namespace fs = std::filesystem;

PlayerData Progress() {
  return PlayerData{.level = 7, .money = 4321, .extraMoneyMultiplier = 4, .InvincibilityTime = 6.0f,
                    .highScore = 900, .maxHitPoints = 220, .superJumpCooldown = 0.45f,
                    .templatesBought = {-1, -1, -1, 3, -1, -1, -1, -1, 8, -1}, .templateEquipped = 8,
                    .volume = 0.35f, .sounds = false};
}

class PersistenceSaveFaults : public GameTest {
 protected:
  ~PersistenceSaveFaults() override { lh::Storage::SetFaultHook(nullptr); }

  // A data directory of its own (its own lock and read-only state, as a new start of the
  // game would have), holding `stored` when given.
  void Start(const std::string& name, const PlayerData* stored) {
    dir = dataDir / name;
    fs::create_directories(dir);
    save = (dir / "player.fun").string();
    if (stored) {
      ASSERT_TRUE(lh::Storage::ReplaceAtomically(save, EncodePlayerData(*stored)));
    }
    world.GetStorage().SetDataDirectory(dir.string());
    ASSERT_EQ(SaveSystem::SavePath(), save);
    before = ReadFile(save);
  }
  void Start(const std::string& name) {
    PlayerData progress = Progress();
    Start(name, &progress);
  }
  // Makes `call` fail with `error` on the save file, its temporary files and its directory:
  // every time, or only the nth time.
  void Fail(lh::FsCall call, int error, int nth = 0) {
    auto seen = std::make_shared<int>(0);
    std::string file = save, directory = dir.string();
    lh::Storage::SetFaultHook([=](lh::FsCall c, const std::string& path) {
      bool ours = path == file || path.rfind(file + ".", 0) == 0 || path == directory;
      if (c != call || !ours) return 0;
      return ++*seen == nth || nth == 0 ? error : 0;
    });
  }
  // Every name in the data directory but the lock.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename() != "instance.lock") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void SaveSomething() {
    MainPlayer::cash = 1;
    MainPlayer detached;
    detached.maxHitPoints = 100;
    GameRecord::Save(&detached);
  }

  fs::path dir;
  std::string save, before;
};

TEST_F(PersistenceSaveFaults, ASaveThatCannotBeReadIsLeftAloneAndTheSessionWritesNothing) {
  struct Case {
    lh::FsCall call;
    int error;
  };
  const Case cases[] = {{lh::FsCall::Stat, EIO},   {lh::FsCall::Stat, EACCES}, {lh::FsCall::Stat, ENOMEM},
                        {lh::FsCall::Stat, EMFILE}, {lh::FsCall::Open, EACCES}, {lh::FsCall::Open, EIO},
                        {lh::FsCall::Open, EMFILE}, {lh::FsCall::Read, EIO}};
  int n = 0;
  for (Case c : cases) {
    SCOPED_TRACE(lh::Concat("call ", static_cast<int>(c.call), ": ", std::strerror(c.error)));
    Start("case" + std::to_string(++n));
    Fail(c.call, c.error);
    log.Clear();
    PlayerData data = GameRecord::Load();
    EXPECT_EQ(data.maxHitPoints, 100);  // the starting values
    EXPECT_EQ(data.money, 0);
    GameRecord::Load();  // the UI manager and the jump controller read it too as the game starts
    GameRecord::Load();
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(std::strerror(c.error)), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("progress will not be saved this session"), std::string::npos);
    EXPECT_EQ(SaveSystem::ReadOnlyReason(), log.Errors()[0]);
    // The error passes; the session stays read-only, and says nothing more.
    lh::Storage::SetFaultHook(nullptr);
    log.Clear();
    SaveSomething();
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(ReadFile(save), before);
    EXPECT_EQ(Names(), std::vector<std::string>{"player.fun"});  // nothing moved aside, nothing left behind
  }
}

TEST_F(PersistenceSaveFaults, ASecondCopyPlaysOnTheStoredProgressAndWritesNothing) {
  for (bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "a save" : "no save yet");
    dir = dataDir / (stored ? "with" : "without");
    save = (dir / "player.fun").string();
    fs::create_directories(dir);
    PlayerData progress = Progress();
    if (stored) {
      ASSERT_TRUE(lh::Storage::ReplaceAtomically(save, EncodePlayerData(progress)));
    }
    before = ReadFile(save);
    // The first copy holds the lock (taken through another open file, as another process's is).
    int first = ::open((dir / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(first, 0);
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
    log.Clear();
    world.GetStorage().SetDataDirectory(dir.string());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("progress will not be saved while it runs"), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(SaveSystem::ReadOnlyReason(), log.Errors()[0]);
    PlayerData data = GameRecord::Load();
    EXPECT_EQ(data.money, stored ? 4321 : 0);
    SaveSomething();
    ::close(first);  // the first copy quits: this one still saves nothing
    SaveSomething();
    EXPECT_EQ(ReadFile(save), before);
    EXPECT_EQ(fs::exists(save), stored);
    EXPECT_EQ(log.Errors().size(), stored ? 1u : 2u);  // and the "not found" line without a save
  }
}

TEST_F(PersistenceSaveFaults, ASecondCopyLeavesAnOddOrDamagedSaveAsItIs) {
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a damaged file");
    dir = dataDir / (fifo ? "fifo" : "damaged");
    save = (dir / "player.fun").string();
    fs::create_directories(dir);
    if (fifo) {
      ASSERT_EQ(::mkfifo(save.c_str(), 0600), 0);
    } else {
      WriteFile(save, "not a save");
    }
    int first = ::open((dir / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
    world.GetStorage().SetDataDirectory(dir.string());
    log.Clear();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GameRecord::Load().maxHitPoints, 100);
    ASSERT_EQ(log.Errors().size(), 1u);  // one line about the file, for the three readers
    EXPECT_NE(log.Errors()[0].find("playing from the starting values"), std::string::npos) << log.Errors()[0];
    SaveSomething();
    EXPECT_EQ(Names(), std::vector<std::string>{"player.fun"});  // not moved aside, not replaced
    if (!fifo) {
      EXPECT_EQ(ReadFile(save), "not a save");
    }
    ::close(first);
  }
}

TEST_F(PersistenceSaveFaults, TheOldFixedTemporaryNameIsNeverUsed) {
  // Two copies used to share "player.fun.tmp" and cut each other's saves short; a link planted
  // there must not lead a save into another file either.
  Start("planted");
  fs::path victim = dataDir / "victim.txt";
  WriteFile(victim, "not a save");
  fs::create_symlink(victim, save + ".tmp");
  SaveSomething();
  EXPECT_EQ(ReadFile(victim), "not a save");
  EXPECT_TRUE(fs::is_symlink(save + ".tmp"));
  EXPECT_FALSE(fs::is_symlink(save));
  EXPECT_EQ(DecodePlayerData(*lh::Storage::Read(save, 1 << 20)).data->money, 1);
}

TEST_F(PersistenceSaveFaults, WhenTheStoredSkinsCannotBeReadAgainNothingIsWritten) {
  Start("skins");
  ASSERT_EQ(GameRecord::Load().templateEquipped, 8);
  Fail(lh::FsCall::Read, EIO);  // the save re-reads the file for the skins, not shown yet
  log.Clear();
  SaveSomething();
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("old save is kept"), std::string::npos) << log.Errors()[0];
  EXPECT_NE(log.Errors()[0].find(std::strerror(EIO)), std::string::npos);
  EXPECT_EQ(ReadFile(save), before);
  // A passing error: the next save keeps the skins and writes the rest.
  lh::Storage::SetFaultHook(nullptr);
  SaveSomething();
  PlayerData saved = *DecodePlayerData(*lh::Storage::Read(save, 1 << 20)).data;
  EXPECT_EQ(saved.money, 1);
  EXPECT_EQ(saved.templatesBought, Progress().templatesBought);
  EXPECT_EQ(saved.templateEquipped, 8);
}

TEST_F(PersistenceSaveFaults, AFifoAtTheSavePathIsLeftAloneWithoutWaiting) {
  Start("fifo", nullptr);
  ASSERT_EQ(::mkfifo(save.c_str(), 0600), 0);
  log.Clear();
  PlayerData data = GameRecord::Load();  // opening it to read would wait for a writer forever
  EXPECT_EQ(data.maxHitPoints, 100);
  GameRecord::Load();
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("is a FIFO"), std::string::npos) << log.Errors()[0];
  SaveSomething();
  struct stat st;
  ASSERT_EQ(::lstat(save.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Names(), std::vector<std::string>{"player.fun"});
}

TEST_F(PersistenceSaveFaults, ASymlinkedSaveIsWrittenThroughAndKeepsItsPermissions) {
  Start("link", nullptr);
  fs::create_directories(dataDir / "synced");
  std::string real = (dataDir / "synced" / "real.fun").string();
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(real, EncodePlayerData(Progress())));
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  fs::create_symlink("../synced/real.fun", save);
  ASSERT_EQ(GameRecord::Load().money, 4321);
  SaveSomething();
  ASSERT_TRUE(fs::is_symlink(save));
  EXPECT_EQ(fs::read_symlink(save), "../synced/real.fun");
  EXPECT_EQ(DecodePlayerData(*lh::Storage::Read(real, 1 << 20)).data->money, 1);
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"player.fun"});  // no temporary left here or there
  EXPECT_EQ(std::distance(fs::directory_iterator(dataDir / "synced"), fs::directory_iterator()), 1);
}

TEST_F(PersistenceSaveFaults, ADirectoryThatCannotBeSyncedFailsTheSave) {
  // Failing before the rename: the old file stays.
  Start("sync");
  Fail(lh::FsCall::SyncDirectory, EIO);
  log.Clear();
  SaveSomething();
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("old save is kept"), std::string::npos) << log.Errors()[0];
  EXPECT_EQ(ReadFile(save), before);
  EXPECT_EQ(Names(), std::vector<std::string>{"player.fun"});
  // Failing after it: the new save is in place but may not last, and the line says so.
  Fail(lh::FsCall::SyncDirectory, EIO, 2);
  log.Clear();
  SaveSomething();
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("may not survive a crash"), std::string::npos) << log.Errors()[0];
}

}  // namespace
}  // namespace lhtest
