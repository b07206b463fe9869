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
  std::string error;  // unless Ok: one line naming the path and the cause
  explicit operator bool() const { return status == ReadStatus::Ok; }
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
  // Reads a whole regular file of at most maxBytes. Anything else at the path (a FIFO, a
  // device, a directory) is refused without blocking; a symlink is followed.
  static ReadResult ReadFile(const std::string& path, size_t maxBytes);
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
