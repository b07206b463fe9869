#include "platform/Storage.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Log.h"

#ifdef __EMSCRIPTEN__
// The browser's file system has no RENAME_NOREPLACE: MoveAside takes its plain-rename way there,
// which is safe as the page's one thread is the only writer of that file system.
#define RENAME_NOREPLACE 1
static int renameat2(int, const char*, int, const char*, unsigned) {
  errno = EINVAL;
  return -1;
}
#endif

namespace lh {

struct Storage::Session {
  int lockFd = -1;  // held (flock) for as long as the session lives
  dev_t device = 0;
  ino_t inode = 0;
  DirectoryLock lock = DirectoryLock::kFailed;
  std::string readOnlyReason;
  std::vector<std::string> logged;  // ErrorOnce's lines
  ~Session() {
    if (lockFd >= 0) ::close(lockFd);
  }
};

namespace {

constexpr const char* kLockName = "instance.lock";
constexpr int kMaxLinks = 40;  // as the kernel's own limit on symlinks in a path

Storage::FaultHook& Hook() {
  static Storage::FaultHook hook;
  return hook;
}

Storage::ChangeHook& Changed() {
  static Storage::ChangeHook hook;
  return hook;
}

void SayChanged(const std::string& path) {
  if (const Storage::ChangeHook& hook = Changed()) hook(path);
}

// Whether the test seam fails this call (errno is then set to its error).
bool Injected(FsCall call, const std::string& path) {
  const Storage::FaultHook& hook = Hook();
  if (!hook) return false;
  int error = hook(call, path);
  if (error == 0) return false;
  errno = error;
  return true;
}

std::string Cause() { return std::strerror(errno); }

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Closes now; false (errno set) when closing reports an error.
  bool Close() {
    int f = fd;
    fd = -1;
    return f < 0 || ::close(f) == 0;
  }
};

int StatPath(const std::string& path, struct stat& st, bool followLinks) {
  if (Injected(FsCall::Stat, path)) return -1;
  return followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
}

const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Writes everything, retrying short writes and interrupted calls.
bool WriteAll(int fd, const std::string& path, const uint8_t* data, size_t size) {
  while (size > 0) {
    if (Injected(FsCall::Write, path)) return false;
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool SyncDirectory(const std::string& dir, std::string* cause) {
  Fd d;
  if (!Injected(FsCall::SyncDirectory, dir)) d.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d.fd < 0 || ::fsync(d.fd) != 0) {
    *cause = Cause();
    return false;
  }
  return true;
}

// Temporary files are named "<file>.<pid>.<12 hex digits>.tmp": the pid says whose they are.
std::string TempName(const std::string& target) {
  static std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(::getpid()));
  char suffix[40];
  std::snprintf(suffix, sizeof suffix, ".%ld.%012llx.tmp", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
  return target + suffix;
}

// The pid of a temporary file's maker, or 0 when `name` is not one of ours.
pid_t TempOwner(std::string_view name) {
  constexpr std::string_view kTail = ".tmp";
  constexpr size_t kHex = 12;
  if (name.size() < kTail.size() + kHex + 4 || !name.ends_with(kTail)) return 0;
  name.remove_suffix(kTail.size());
  if (name.substr(name.size() - kHex).find_first_not_of("0123456789abcdef") != std::string_view::npos ||
      name[name.size() - kHex - 1] != '.')
    return 0;
  name.remove_suffix(kHex + 1);
  size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return 0;
  std::string_view digits = name.substr(dot + 1);
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  return static_cast<pid_t>(std::stol(std::string(digits)));
}

// Removes temporary files left in `dir` by this process or by processes that no longer
// exist (a crash during a save). One that a live process may still be writing is left alone.
void RemoveStaleTemporaries(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(d)) {
    pid_t owner = TempOwner(entry->d_name);
    if (owner <= 0) continue;
    if (owner != self && !(::kill(owner, 0) != 0 && errno == ESRCH)) continue;
    std::string path = dir + "/" + entry->d_name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
      Log::Info(Concat("Removed ", path, ", left by a save that did not finish"));
  }
  ::closedir(d);
}

std::vector<std::weak_ptr<Storage::Session>>& Sessions() {
  static std::vector<std::weak_ptr<Storage::Session>> sessions;
  return sessions;
}

// The session for `directory`: its lock, shared by every Storage of this process that uses it.
// `reason` is set when the session cannot write.
std::shared_ptr<Storage::Session> OpenSession(const std::string& directory, std::string& reason) {
  auto session = std::make_shared<Storage::Session>();
  std::string lockPath = directory + "/" + kLockName;
  Fd lock;
  if (!Injected(FsCall::Open, lockPath))
    lock.fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  struct stat st;
  if (lock.fd < 0 || ::fstat(lock.fd, &st) != 0) {
    reason = Concat("Cannot lock the data directory ", directory, " (", Cause(), "): progress will not be saved this session");
    return session;
  }
  auto& sessions = Sessions();
  std::erase_if(sessions, [](const std::weak_ptr<Storage::Session>& s) { return s.expired(); });
  for (const auto& weak : sessions) {
    std::shared_ptr<Storage::Session> held = weak.lock();
    if (held && held->device == st.st_dev && held->inode == st.st_ino) return held;  // flock would refuse a second lock
  }
  if (Injected(FsCall::Lock, lockPath) || ::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      session->lock = DirectoryLock::kHeldByOther;
      reason = Concat("Another copy of the game is running with the data directory ", directory,
                      ": progress will not be saved while it runs");
    } else if (errno == ENOLCK || errno == ENOSYS || errno == EOPNOTSUPP) {
      // Not another copy: nothing can be locked there, so nothing tells whether one runs.
      session->lock = DirectoryLock::kUnsupported;
      reason = Concat("Cannot lock the data directory ", directory, " (", Cause(),
                      "): its file system takes no locks, as an NFS home without a lock daemon; progress will not "
                      "be saved this session");
    } else {
      reason = Concat("Cannot lock the data directory ", directory, " (", Cause(),
                      "): progress will not be saved this session");
    }
    return session;
  }
  session->lock = DirectoryLock::kHeld;
  session->lockFd = lock.fd;
  lock.fd = -1;
  session->device = st.st_dev;
  session->inode = st.st_ino;
  sessions.push_back(session);
  RemoveStaleTemporaries(directory);
  return session;
}

}  // namespace

Storage::Storage() = default;
Storage::~Storage() = default;

void Storage::SetDataDirectory(std::string directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  if (directory.empty()) directory.assign(1, '.');
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) Log::Error(Concat("Cannot create the data directory ", directory, ": ", ec.message()));
  std::string reason;
  session_ = OpenSession(directory, reason);
  directory_ = std::move(directory);
  if (!reason.empty()) EnterReadOnly(reason);
}

DirectoryLock Storage::Lock() const { return session_ ? session_->lock : DirectoryLock::kFailed; }

const std::string& Storage::ReadOnlyReason() const {
  static const std::string kWritable;
  return session_ ? session_->readOnlyReason : kWritable;
}

void Storage::EnterReadOnly(const std::string& reason) {
  if (!session_) session_ = std::make_shared<Session>();
  if (!session_->readOnlyReason.empty()) return;
  session_->readOnlyReason = reason.empty() ? std::string("Progress will not be saved this session") : reason;
  Log::Error(session_->readOnlyReason);
}

void Storage::ErrorOnce(const std::string& line) {
  constexpr size_t kRemembered = 32;  // a bound: past it, lines are simply logged
  if (!session_) session_ = std::make_shared<Session>();
  auto& logged = session_->logged;
  if (std::find(logged.begin(), logged.end(), line) != logged.end()) return;
  if (logged.size() < kRemembered) logged.push_back(line);
  Log::Error(line);
}

void Storage::SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

void Storage::SetChangeHook(ChangeHook hook) { Changed() = std::move(hook); }

bool Storage::Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

OpenedFile::~OpenedFile() { Close(); }

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : status(other.status),
      error(std::move(other.error)),
      size(other.size),
      modified(other.modified),
      fd_(std::exchange(other.fd_, -1)) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
  if (this != &other) {
    Close();
    status = other.status;
    error = std::move(other.error);
    size = other.size;
    modified = other.modified;
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int OpenedFile::Release() { return std::exchange(fd_, -1); }

void OpenedFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

OpenedFile Storage::OpenForReading(const std::string& path, size_t maxBytes, Links links) {
  return OpenForReadingAt(AT_FDCWD, path, path, maxBytes, links);
}

OpenedFile Storage::OpenForReadingAt(int directoryFd, const std::string& name, const std::string& shownAs,
                                     size_t maxBytes, Links links) {
  OpenedFile file;
  auto fail = [&](ReadStatus status, std::string message) {
    file.Close();
    file.status = status;
    file.error = std::move(message);
    return std::move(file);
  };
  const bool follow = links == Links::Follow;
  // Looked at before it is opened: opening a FIFO waits for a writer, and a device may do anything.
  struct stat st;
  bool looked = !Injected(FsCall::Stat, shownAs) &&
                ::fstatat(directoryFd, name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
  if (!looked) {
    if (errno == ENOENT) return fail(ReadStatus::Missing, Concat(shownAs, " does not exist"));
    return fail(ReadStatus::Failed, Concat("cannot look at ", shownAs, ": ", Cause()));
  }
  if (!S_ISREG(st.st_mode)) return fail(ReadStatus::NotRegular, Concat(shownAs, " is ", KindOf(st.st_mode)));
  // Non-blocking, so that a FIFO put in its place since is opened at once and refused below.
  // The flag changes nothing for the regular file it hands on.
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
  if (!Injected(FsCall::Open, shownAs)) file.fd_ = ::openat(directoryFd, name.c_str(), flags);
  if (file.fd_ < 0) {
    if (errno == ENOENT) return fail(ReadStatus::Missing, Concat(shownAs, " does not exist"));
    if (errno == ELOOP && !follow) return fail(ReadStatus::NotRegular, Concat(shownAs, " is a symbolic link"));
    return fail(ReadStatus::Failed, Concat("cannot open ", shownAs, ": ", Cause()));
  }
  if (::fstat(file.fd_, &st) != 0) return fail(ReadStatus::Failed, Concat("cannot look at ", shownAs, ": ", Cause()));
  if (!S_ISREG(st.st_mode)) return fail(ReadStatus::NotRegular, Concat(shownAs, " is ", KindOf(st.st_mode)));
  if (static_cast<uint64_t>(st.st_size) > maxBytes)
    return fail(ReadStatus::TooLarge, Concat(shownAs, " is larger than ", maxBytes, " bytes"));
  file.status = ReadStatus::Ok;
  file.size = static_cast<uint64_t>(st.st_size);
  file.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return file;
}

ReadResult Storage::ReadFile(const std::string& path, size_t maxBytes, Links links) {
  ReadResult result;
  auto fail = [&](ReadStatus status, std::string message) {
    result.status = status;
    result.error = std::move(message);
    result.bytes.clear();
    result.bytes.shrink_to_fit();
    return std::move(result);
  };
  OpenedFile in = OpenForReading(path, maxBytes, links);
  if (!in) return fail(in.status, std::move(in.error));
  auto tooLarge = [&] { return fail(ReadStatus::TooLarge, Concat(path, " is larger than ", maxBytes, " bytes")); };
  result.bytes.reserve(static_cast<size_t>(in.size));
  uint8_t chunk[4096];
  for (;;) {
    ssize_t n = Injected(FsCall::Read, path) ? -1 : ::read(in.Fd(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ReadStatus::Failed, Concat("cannot read ", path, ": ", Cause()));
    }
    if (n == 0) break;
    if (result.bytes.size() + static_cast<size_t>(n) > maxBytes) return tooLarge();  // it grew meanwhile
    result.bytes.insert(result.bytes.end(), chunk, chunk + n);
  }
  result.status = ReadStatus::Ok;
  result.modified = in.modified;
  return result;
}

std::optional<std::vector<uint8_t>> Storage::Read(const std::string& path, size_t maxBytes, std::string* error) {
  ReadResult result = ReadFile(path, maxBytes);
  if (!result) {
    if (error) *error = std::move(result.error);
    return std::nullopt;
  }
  return std::move(result.bytes);
}

IoResult Storage::ReplaceAtomically(const std::string& path, std::span<const uint8_t> bytes) {
  // The file really replaced: symlinks are followed, so a link (into a synced folder, say) stays a link.
  std::string target = path;
  struct stat st;
  bool exists = false;
  for (int links = 0;; ++links) {
    if (StatPath(target, st, false) != 0) {
      if (errno == ENOENT) break;  // a new file, or the target a link names but that is not made yet
      return IoResult::Fail(Concat("cannot look at ", target, ": ", Cause()));
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      break;
    }
    if (links == kMaxLinks) return IoResult::Fail(Concat("cannot replace ", path, ": too many symbolic links"));
    char link[PATH_MAX];
    ssize_t n = ::readlink(target.c_str(), link, sizeof link);
    if (n < 0 || n == static_cast<ssize_t>(sizeof link))
      return IoResult::Fail(Concat("cannot follow the link ", target, ": ", n < 0 ? Cause() : "too long"));
    std::string next(link, static_cast<size_t>(n));
    target = next.front() == '/' ? next : DirectoryOf(target) + "/" + next;
  }
  if (exists && !S_ISREG(st.st_mode))
    return IoResult::Fail(Concat("cannot replace ", target, ": it is ", KindOf(st.st_mode), ", left as it is"));
  const std::string dir = DirectoryOf(target);

  // A temporary file of our own: a fresh name, created exclusively, so it is never another
  // writer's file nor a link planted in its place.
  std::string temp;
  Fd out;
  for (int attempt = 0; attempt < 100 && out.fd < 0; ++attempt) {
    temp = TempName(target);
    if (!Injected(FsCall::CreateTemp, temp))
      out.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out.fd < 0 && errno != EEXIST)
      return IoResult::Fail(Concat("cannot create a temporary file in ", dir, ": ", Cause()));
  }
  if (out.fd < 0) return IoResult::Fail(Concat("cannot create a temporary file in ", dir, ": every name tried is taken"));
  bool written = (!exists || ::fchmod(out.fd, st.st_mode & 07777) == 0) &&
                 WriteAll(out.fd, temp, bytes.data(), bytes.size()) &&
                 !Injected(FsCall::SyncFile, temp) && ::fsync(out.fd) == 0;
  std::string cause = written ? std::string() : Cause();
  if (!out.Close() && written) {
    written = false;
    cause = Cause();
  }
  if (!written) {
    ::unlink(temp.c_str());
    return IoResult::Fail(Concat("cannot write ", temp, ": ", cause));
  }
  // A directory that cannot be synced now would not make the rename durable either: keep the old file.
  if (!SyncDirectory(dir, &cause)) {
    ::unlink(temp.c_str());
    return IoResult::Fail(Concat("cannot sync the directory ", dir, ": ", cause));
  }
  if (Injected(FsCall::Rename, target) || ::rename(temp.c_str(), target.c_str()) != 0) {
    cause = Cause();
    ::unlink(temp.c_str());
    return IoResult::Fail(Concat("cannot replace ", target, ": ", cause));
  }
  SayChanged(target);
  if (!SyncDirectory(dir, &cause))
    return IoResult::Fail(Concat(target, " was replaced, but the directory ", dir, " cannot be synced (", cause,
                                 "), so the new content may not survive a crash"),
                          true);
  return {};
}

std::optional<std::string> Storage::MoveAside(const std::string& from, const std::string& to, std::string* error) {
  std::string target = to;
  for (int n = 1; n <= 9999; ++n) {
    if (Injected(FsCall::Rename, from)) {
      if (error) *error = Concat("cannot move ", from, " to ", target, ": ", Cause());
      return std::nullopt;
    }
    // RENAME_NOREPLACE makes "only if free" one atomic step: an earlier file is never lost.
    bool moved = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
    // A file system without RENAME_NOREPLACE: a plain rename when the name is free.
    if (!moved) moved = errno == EINVAL && !Exists(target) && ::rename(from.c_str(), target.c_str()) == 0;
    if (moved) {
      SayChanged(from);
      return target;
    }
    if (errno != EEXIST && errno != EINVAL) {
      if (error) *error = Concat("cannot move ", from, " to ", target, ": ", Cause());
      return std::nullopt;
    }
    target = Concat(to, ".", n);
  }
  if (error) *error = Concat("too many files named ", to, ".*");
  return std::nullopt;
}

}  // namespace lh
