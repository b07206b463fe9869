#include "platform/Storage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Log.h"

namespace lh {
namespace {

std::string Cause() { return std::strerror(errno); }

// Writes everything, retrying short writes and interrupted calls.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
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

}  // namespace

void Storage::SetDataDirectory(std::string directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  if (directory.empty()) directory.assign(1, '.');
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) Log::Error(Concat("Cannot create the data directory ", directory, ": ", ec.message()));
  directory_ = std::move(directory);
}

bool Storage::Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::vector<uint8_t>> Storage::Read(const std::string& path, size_t maxBytes,
                                                  std::string* error) {
  auto fail = [&](std::string message) -> std::optional<std::vector<uint8_t>> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(Concat("cannot open ", path, ": ", Cause()));
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string cause = Cause();
      ::close(fd);
      return fail(Concat("cannot read ", path, ": ", cause));
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      ::close(fd);
      return fail(Concat(path, " is larger than ", maxBytes, " bytes"));
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

IoResult Storage::ReplaceAtomically(const std::string& path, std::span<const uint8_t> bytes) {
  std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return IoResult::Fail(Concat("cannot write ", temp, ": ", Cause()));
  bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  std::string cause = written ? std::string() : Cause();
  if (::close(fd) != 0 && written) {
    written = false;
    cause = Cause();
  }
  if (!written) {
    ::unlink(temp.c_str());
    return IoResult::Fail(Concat("cannot write ", temp, ": ", cause));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    cause = Cause();
    ::unlink(temp.c_str());
    return IoResult::Fail(Concat("cannot replace ", path, ": ", cause));
  }
  // Make the rename itself durable.
  int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

std::optional<std::string> Storage::MoveAside(const std::string& from, const std::string& to,
                                              std::string* error) {
  std::string target = to;
  for (int n = 1; n <= 9999; ++n) {
    // RENAME_NOREPLACE makes "only if free" one atomic step: an earlier file is never lost.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
      return target;
    if (errno == EINVAL && !Exists(target) && ::rename(from.c_str(), target.c_str()) == 0)
      return target;  // a file system without RENAME_NOREPLACE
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
