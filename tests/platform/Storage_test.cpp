// Files in the data directory: whole-file reads that refuse what is not a regular file,
// atomic replaces that leave the old file whole on every failure, links written through,
// moving aside, and the single-instance lock with its clean-up of dead saves' leftovers.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/Storage.h"

namespace lhtest {
namespace {

namespace fs = std::filesystem;

class PlatformStorageTest : public ::testing::Test {
 protected:
  PlatformStorageTest() : dir(fs::temp_directory_path() / ("lanehop-storage-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    storage.SetDataDirectory(dir.string());
  }
  ~PlatformStorageTest() override {
    lh::Storage::SetFaultHook(nullptr);
    fs::remove_all(dir);
  }
  std::string Path(const char* name) const { return (dir / name).string(); }
  static std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
  // Every name in the directory but the lock.
  std::vector<std::string> Names(const fs::path& in) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(in))
      if (entry.path().filename() != "instance.lock") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  lh::LogCapture log;
  fs::path dir;
  lh::Storage storage;
};

TEST_F(PlatformStorageTest, ReplaceWritesWholeFilesAndReadRefusesOversizedOnes) {
  EXPECT_TRUE(fs::is_directory(dir));  // made when set
  std::string path = Path("save.bin");
  EXPECT_FALSE(lh::Storage::Exists(path));
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(path, Bytes("first version")));
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(path, Bytes("second")));
  auto read = lh::Storage::Read(path, 100);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, Bytes("second"));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"save.bin"});  // no temporary file left
  std::string error;
  EXPECT_FALSE(lh::Storage::Read(path, 3, &error));
  EXPECT_NE(error.find("larger than 3 bytes"), std::string::npos);
  EXPECT_EQ(lh::Storage::ReadFile(path, 3).status, lh::ReadStatus::TooLarge);
  EXPECT_FALSE(lh::Storage::Read(Path("missing"), 100, &error));
}

TEST_F(PlatformStorageTest, AFailedReplaceLeavesTheOldFileWholeAndNoTemporaryBehind) {
  struct Case {
    lh::FsCall call;
    int error;
  };
  const Case cases[] = {{lh::FsCall::CreateTemp, ENOSPC}, {lh::FsCall::Write, ENOSPC},        {lh::FsCall::Write, EIO},
                        {lh::FsCall::SyncFile, EIO},      {lh::FsCall::SyncDirectory, EIO}, {lh::FsCall::Rename, EACCES},
                        {lh::FsCall::Stat, EACCES}};
  std::string path = Path("save.bin");
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(path, Bytes("precious")));
  for (Case c : cases) {
    SCOPED_TRACE(lh::Concat("call ", static_cast<int>(c.call), ": ", std::strerror(c.error)));
    lh::Storage::SetFaultHook([c](lh::FsCall call, const std::string&) { return call == c.call ? c.error : 0; });
    lh::IoResult result = lh::Storage::ReplaceAtomically(path, Bytes("new"));
    lh::Storage::SetFaultHook(nullptr);
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.replaced);
    EXPECT_NE(result.error.find(std::strerror(c.error)), std::string::npos) << result.error;
    EXPECT_EQ(*lh::Storage::Read(path, 100), Bytes("precious"));
    EXPECT_EQ(Names(dir), std::vector<std::string>{"save.bin"});
  }
}

TEST_F(PlatformStorageTest, OnlyRegularFilesAreReadAndOnlyANameThatIsNotThereIsMissing) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(Path("plain"), Bytes("x")));
  const std::pair<std::string, lh::ReadStatus> cases[] = {
      {Path("fifo"), lh::ReadStatus::NotRegular},  // would wait for a writer if opened to read
      {Path("folder"), lh::ReadStatus::NotRegular},
      {"/dev/zero", lh::ReadStatus::NotRegular},  // endless
      {Path("missing"), lh::ReadStatus::Missing},
      {Path("plain") + "/inside", lh::ReadStatus::Failed},  // "not a directory" is not "missing"
  };
  for (const auto& [path, status] : cases) {
    SCOPED_TRACE(path);
    lh::ReadResult result = lh::Storage::ReadFile(path, 100);
    EXPECT_EQ(result.status, status) << result.error;
    EXPECT_NE(result.error.find(path), std::string::npos);
    EXPECT_TRUE(result.bytes.empty());
    lh::OpenedFile opened = lh::Storage::OpenForReading(path, 100);  // the same for readers given a descriptor
    EXPECT_EQ(opened.status, status) << opened.error;
    EXPECT_EQ(opened.error, result.error);
    EXPECT_LT(opened.Fd(), 0);
  }
  // A link to a regular file is read through, unless links are refused (inside the picture cache).
  fs::create_symlink(Path("plain"), Path("link"));
  EXPECT_EQ(*lh::Storage::Read(Path("link"), 100), Bytes("x"));
  lh::OpenedFile opened = lh::Storage::OpenForReading(Path("link"), 100);
  ASSERT_TRUE(opened) << opened.error;
  char c = 0;
  EXPECT_EQ(::read(opened.Fd(), &c, 1), 1);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(opened.size, 1u);
  lh::OpenedFile refused = lh::Storage::OpenForReading(Path("link"), 100, lh::Links::Refuse);
  EXPECT_EQ(refused.status, lh::ReadStatus::NotRegular);
  EXPECT_NE(refused.error.find("is a symbolic link"), std::string::npos) << refused.error;
}

TEST_F(PlatformStorageTest, ReplaceWritesThroughLinksKeepsPermissionsAndRefusesOddFiles) {
  fs::create_directory(Path("elsewhere"));
  std::string real = Path("elsewhere/real.bin");
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(real, Bytes("old")));
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  fs::create_symlink("elsewhere/real.bin", Path("hop"));  // relative, then absolute
  fs::create_symlink(Path("hop"), Path("save.bin"));
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(Path("save.bin"), Bytes("new")));
  EXPECT_TRUE(fs::is_symlink(Path("save.bin")));
  EXPECT_TRUE(fs::is_symlink(Path("hop")));
  EXPECT_EQ(*lh::Storage::Read(real, 100), Bytes("new"));
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(Names(dir / "elsewhere"), std::vector<std::string>{"real.bin"});

  // A link to a file not made yet makes it; a FIFO or a loop of links is refused and left alone.
  fs::create_symlink("elsewhere/later.bin", Path("dangling"));
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(Path("dangling"), Bytes("made")));
  EXPECT_EQ(*lh::Storage::Read(Path("elsewhere/later.bin"), 100), Bytes("made"));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  lh::IoResult fifo = lh::Storage::ReplaceAtomically(Path("fifo"), Bytes("x"));
  EXPECT_FALSE(fifo);
  EXPECT_NE(fifo.error.find("a FIFO"), std::string::npos) << fifo.error;
  ASSERT_EQ(::lstat(Path("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  fs::create_symlink("loop", Path("loop"));
  EXPECT_FALSE(lh::Storage::ReplaceAtomically(Path("loop"), Bytes("x")));
  EXPECT_TRUE(fs::is_symlink(Path("loop")));
}

TEST_F(PlatformStorageTest, MoveAsideNeverOverwrites) {
  std::string path = Path("save.bin");
  for (const char* content : {"one", "two", "three"}) {
    ASSERT_TRUE(lh::Storage::ReplaceAtomically(path, Bytes(content)));
    ASSERT_TRUE(lh::Storage::MoveAside(path, Path("save.bin.damaged")));
  }
  EXPECT_EQ(*lh::Storage::Read(Path("save.bin.damaged"), 100), Bytes("one"));
  EXPECT_EQ(*lh::Storage::Read(Path("save.bin.damaged.1"), 100), Bytes("two"));
  EXPECT_EQ(*lh::Storage::Read(Path("save.bin.damaged.2"), 100), Bytes("three"));
  EXPECT_FALSE(lh::Storage::Exists(path));
}

TEST_F(PlatformStorageTest, OneProcessSharesTheLockOfADirectoryAndAnotherIsRefused) {
  EXPECT_TRUE(storage.Writable());
  {
    lh::Storage again;  // another world of the same process
    again.SetDataDirectory(dir.string() + "/");
    EXPECT_TRUE(again.Writable());
    EXPECT_TRUE(storage.Writable());
  }
  // Another process: a child that tries the lock itself.
  auto childTakesTheLock = [&] {
    pid_t child = ::fork();
    if (child == 0) {
      int fd = ::open(Path("instance.lock").c_str(), O_RDWR | O_CLOEXEC);
      ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(childTakesTheLock());
  // The lock lasts as long as a Storage of the process uses the directory.
  storage.SetDataDirectory(Path("other"));
  EXPECT_TRUE(childTakesTheLock());
  // Read-only is decided once and then holds: one line says so.
  storage.EnterReadOnly("first reason");
  storage.EnterReadOnly("second reason");
  EXPECT_FALSE(storage.Writable());
  EXPECT_EQ(storage.ReadOnlyReason(), "first reason");
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"first reason"});
}

TEST_F(PlatformStorageTest, TakingTheLockRemovesTemporariesThatDeadProcessesLeft) {
  pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  std::string deadTemp = lh::Concat("player.fun.", dead, ".0123456789ab.tmp");
  std::string liveTemp = lh::Concat("player.fun.", ::getppid(), ".0123456789ab.tmp");  // a live process's
  std::string ownTemp = lh::Concat("player.fun.", ::getpid(), ".ba9876543210.tmp");
  fs::path other = dir / "other";
  fs::create_directory(other);
  for (const std::string& name : {deadTemp, liveTemp, ownTemp, std::string("player.fun"), std::string("notes.tmp")})
    std::ofstream(other / name) << "x";
  storage.SetDataDirectory(other.string());
  EXPECT_EQ(Names(other), (std::vector<std::string>{"notes.tmp", "player.fun", liveTemp}));
  // A copy that does not get the lock touches nothing.
  for (const std::string& name : {deadTemp, ownTemp}) std::ofstream(dir / name) << "x";
  int first = ::open(Path("instance.lock").c_str(), O_RDWR | O_CLOEXEC);
  storage.SetDataDirectory(Path("elsewhere"));  // let go of `dir`
  ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
  storage.SetDataDirectory(dir.string());
  EXPECT_FALSE(storage.Writable());
  std::vector<std::string> untouched = {"elsewhere", "other", deadTemp, ownTemp};
  std::sort(untouched.begin(), untouched.end());
  EXPECT_EQ(Names(dir), untouched);
  ::close(first);
}

// Another copy holding the lock and a file system that cannot lock at all (an NFS home without
// a lock daemon) both make the session read-only, but they are different faults to the player.
TEST_F(PlatformStorageTest, ALockThatCannotBeTakenIsToldApartFromAnotherCopyRunning) {
  struct Case {
    const char* name;
    lh::FsCall call;  // failed with `error`, or nothing failed when error is 0
    int error;
    bool otherCopy;
    lh::DirectoryLock lock;
    const char* reason;  // the start of the read-only reason; empty when writable
  };
  const Case cases[] = {
      {"taken", lh::FsCall::Lock, 0, false, lh::DirectoryLock::kHeld, ""},
      {"another copy", lh::FsCall::Lock, 0, true, lh::DirectoryLock::kHeldByOther, "Another copy of the game is running"},
      {"no lock daemon", lh::FsCall::Lock, ENOLCK, false, lh::DirectoryLock::kUnsupported,
       "Cannot lock the data directory <dir> (No locks available): its file system takes no locks, as an NFS home"},
      {"no locks at all", lh::FsCall::Lock, EOPNOTSUPP, false, lh::DirectoryLock::kUnsupported,
       "Cannot lock the data directory <dir> (Operation not supported): its file system takes no locks"},
      {"a read-only disk", lh::FsCall::Open, EROFS, false, lh::DirectoryLock::kFailed,
       "Cannot lock the data directory <dir> (Read-only file system): progress will not be saved"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = Path(("lock" + std::to_string(++n)).c_str()), lockPath = sub + "/instance.lock";
    fs::create_directories(sub);
    int other = -1;
    if (c.otherCopy) {
      other = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    }
    lh::Storage::SetFaultHook([&](lh::FsCall call, const std::string& path) {
      return call == c.call && path == lockPath ? c.error : 0;
    });
    lh::Storage s;
    s.SetDataDirectory(sub);
    lh::Storage::SetFaultHook(nullptr);
    EXPECT_EQ(s.Lock(), c.lock);
    std::string reason = c.reason;
    if (size_t at = reason.find("<dir>"); at != std::string::npos) reason.replace(at, 5, sub);
    EXPECT_TRUE(s.ReadOnlyReason().starts_with(reason)) << s.ReadOnlyReason();
    EXPECT_EQ(s.Writable(), reason.empty());
    if (other >= 0) ::close(other);
  }
}

}  // namespace
}  // namespace lhtest
