// Files in the per-user persistent data directory. Writes replace a file atomically (a
// temporary file of its own in the same directory, flushed to disk, renamed over the old
// one), so a crash or a full disk never leaves a cut-short file behind.
//
// One process at a time saves into a data directory: setting the directory takes a lock on
// it for as long as the process uses it. A copy of the game that finds the lock taken plays
// in a read-only session, as does one that cannot read its save: it writes nothing into the
// directory, so it can never overwrite progress it has not seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lh {

struct IoResult {
  bool ok = true;
  std::string error;      // one line, naming the path and the cause
  bool replaced = false;  // on failure: whether the new content is already in place
  explicit operator bool() const { return ok; }
  static IoResult Fail(std::string message, bool replaced = false) { return {false, std::move(message), replaced}; }
};

// What reading a whole file found.
enum class ReadStatus {
  Ok,          // `bytes` holds the whole file
  Missing,     // nothing at the path (and only that: "no such file or directory")
  NotRegular,  // a FIFO, a device, a directory, ...: never opened for reading
  TooLarge,    // longer than the reader accepts
  Failed,      // the file is there but could not be read (no access, I/O error, no memory, ...)
};

struct ReadResult {
  ReadStatus status = ReadStatus::Failed;
  std::vector<uint8_t> bytes;
  std::string error;     // unless Ok: one line naming the path and the cause
  int64_t modified = 0;  // when Ok: the file's modification time, in nanoseconds since the epoch
  explicit operator bool() const { return status == ReadStatus::Ok; }
};

// Whether a symbolic link at the file's own name is followed when it is opened for reading
// (links in the directories above it always are).
enum class Links { Follow, Refuse };

// A regular file open for reading (Storage::OpenForReading), closed when this is dropped; or
// why it is not. For readers that take a descriptor (libsndfile, a stdio stream for SDL).
class OpenedFile {
 public:
  OpenedFile() = default;
  ~OpenedFile();
  OpenedFile(OpenedFile&& other) noexcept;
  OpenedFile& operator=(OpenedFile&& other) noexcept;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  ReadStatus status = ReadStatus::Failed;
  std::string error;     // unless Ok: one line naming the path and the cause
  uint64_t size = 0;     // when Ok: its length in bytes, and its modification time in
  int64_t modified = 0;  // nanoseconds since the epoch, as it was opened
  explicit operator bool() const { return status == ReadStatus::Ok; }

  int Fd() const { return fd_; }
  // The descriptor, now the caller's to close; -1 when none is open.
  int Release();
  void Close();

 private:
  friend class Storage;
  int fd_ = -1;
};

// The file-system calls this class makes, for the test seam below.
enum class FsCall { Stat, Open, Read, CreateTemp, Write, SyncFile, Rename, SyncDirectory, Lock };

// What became of the single-instance lock on a data directory.
enum class DirectoryLock {
  kHeld,         // this process holds it
  kHeldByOther,  // another process holds it: another copy of the game runs
  kUnsupported,  // the file system has no locks (ENOLCK: an NFS home without a lock daemon)
  kFailed,       // the lock could not be tried (no data directory, no lock file: a read-only disk, no access)
};

class Storage {
 public:
  Storage();
  ~Storage();

  // The persistent data directory, without a trailing slash. Created when missing. Takes the
  // single-instance lock on it; when another process holds it (or it cannot be taken) the
  // session is read-only. Also removes temporary files that dead processes left there.
  void SetDataDirectory(std::string directory);
  const std::string& DataDirectory() const { return directory_; }

  // Whether this process may write into the data directory; the reason (one log line) when not.
  bool Writable() const { return ReadOnlyReason().empty(); }
  // The lock as SetDataDirectory found it. Held, the session may still be read-only (a save
  // that cannot be read); not held, it always is.
  DirectoryLock Lock() const;
  const std::string& ReadOnlyReason() const;
  // Nothing more is written into the data directory by this process. The first reason given
  // is logged as an error, once; later calls change nothing.
  void EnterReadOnly(const std::string& reason);
  // Logs `line` as an error unless this session has logged it already (the game reads its save
  // several times as it starts, and one line about one file is enough).
  void ErrorOnce(const std::string& line);

  static bool Exists(const std::string& path);
  // Opens a regular file of at most maxBytes for reading. Anything else at the path (a FIFO, a
  // device, a directory; a link, with Links::Refuse) is refused without blocking and without
  // being opened, and a file swapped for one meanwhile is caught on the open descriptor.
  // Every file the game reads goes through here: opening a FIFO to read waits for a writer,
  // which may never come.
  static OpenedFile OpenForReading(const std::string& path, size_t maxBytes, Links links = Links::Follow);
  // The same for `name` in the directory open as `directoryFd`; error lines name `shownAs`.
  static OpenedFile OpenForReadingAt(int directoryFd, const std::string& name, const std::string& shownAs,
                                     size_t maxBytes, Links links);
  // Reads a whole regular file of at most maxBytes, opened as OpenForReading does.
  static ReadResult ReadFile(const std::string& path, size_t maxBytes, Links links = Links::Follow);
  // ReadFile's bytes, or nothing with the error line.
  static std::optional<std::vector<uint8_t>> Read(const std::string& path, size_t maxBytes,
                                                  std::string* error = nullptr);
  // Replaces the file at `path` as a whole. A symlink at `path` is written through: its final
  // target is replaced, in the target's directory, and the link stays. An existing file keeps
  // its permission bits; anything but a regular file there is refused and left alone.
  static IoResult ReplaceAtomically(const std::string& path, std::span<const uint8_t> bytes);
  // Renames `from` to `to`, or to `to` + ".1", ".2", ... when `to` exists: never overwrites.
  // Returns the path used.
  static std::optional<std::string> MoveAside(const std::string& from, const std::string& to,
                                              std::string* error = nullptr);

  // Test seam: when set, called before each of the calls above makes a file-system call; a
  // non-zero result makes that call fail with that errno instead of running. Tests only.
  using FaultHook = std::function<int(FsCall call, const std::string& path)>;
  static void SetFaultHook(FaultHook hook);

  // Called with the path after each change this class makes to a file (a replace that took
  // place, a file moved aside): the web build writes its data directory back to the
  // browser's persistent storage from there. Empty by default.
  using ChangeHook = std::function<void(const std::string& path)>;
  static void SetChangeHook(ChangeHook hook);

  struct Session;  // the lock and the read-only state of one data directory, shared in the process

 private:
  std::string directory_ = ".";
  std::shared_ptr<Session> session_;
};

}  // namespace lh
