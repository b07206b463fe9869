#include "platform/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lh {
namespace {

struct LogState {
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  bool echo = true;
  int file = -1;        // the log file, or -1
  std::string filePath;
  size_t fileBytes = 0; // written to it so far
  bool fileFull = false;
  bool fileFailed = false;  // a write failed: said once, nothing more is written
  std::string line;     // reused to build each file line
};

LogState& State() {
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) { return level == LogLevel::Error ? "[error] " : "[info] "; }

// False, with errno set, when a write fails.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A failed write (a full disk) loses the log, never the game: the log is only a record. It is
// said once, on the terminal, since the log itself cannot say it.
void WriteToFile(LogState& state, LogLevel level, std::string_view text) {
  if (state.file < 0 || state.fileFull || state.fileFailed) return;
  std::string& line = state.line;
  line.assign(Prefix(level)).append(text).push_back('\n');
  if (state.fileBytes + line.size() > Log::kMaxFileBytes) {
    state.fileFull = true;
    line.assign("[info] The log is full: later lines are left out\n");
  }
  if (!WriteAll(state.file, line.data(), line.size())) {
    state.fileFailed = true;
    std::fprintf(stderr, "lanehop: cannot write the log %s (%s): its later lines are lost\n", state.filePath.c_str(),
                 std::strerror(errno));
    return;
  }
  state.fileBytes += line.size();
}

void UseFile(int fd, const std::string& path) {
  LogState& state = State();
  state.file = fd;
  state.filePath = path;
  state.fileBytes = 0;
  state.fileFull = false;
  state.fileFailed = false;
}

}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
  LogState& state = State();
  if (state.echo) {
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
  }
  WriteToFile(state, level, line);
  // A sink may log or remove itself; walk a copy.
  auto sinks = state.sinks;
  for (auto& [id, sink] : sinks) sink(level, line);
}

int Log::AddSink(Sink sink) {
  LogState& state = State();
  int id = state.nextId++;
  state.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  auto& sinks = State().sinks;
  sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](auto& s) { return s.first == id; }),
              sinks.end());
}

void Log::SetEcho(bool echo) { State().echo = echo; }
bool Log::Echo() { return State().echo; }

bool Log::OpenFile(const std::string& path, std::string* error) {
  CloseFile();
  // Unlink, then create exclusively: the new file is ours alone, and a FIFO, device or link
  // someone left at the path is never opened. Two copies starting at once may race; retry.
  int fd = -1;
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) break;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    if (error) *error = Concat("cannot write ", path, ": ", std::strerror(errno));
    return false;
  }
  UseFile(fd, path);
  return true;
}

std::string Log::OpenFreeFile(const std::vector<std::string>& paths, std::string* error) {
  CloseFile();
  std::string why = "no file to try";
  for (const std::string& path : paths) {
    // Non-blocking, so a FIFO planted at the name is refused rather than waited on.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
      why = Concat("cannot write ", path, ": ", std::strerror(errno));
      continue;
    }
    struct stat st {};
    // A second link would make emptying this file empty another one too.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
      why = Concat("cannot write ", path, ": not a plain file of its own");
      ::close(fd);
      continue;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      why = Concat("every log file is held by another copy of the game, up to ", path);
      ::close(fd);
      continue;
    }
    if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
      why = Concat("cannot write ", path, ": ", std::strerror(errno));
      ::close(fd);
      continue;
    }
    UseFile(fd, path);
    return path;
  }
  if (error) *error = why;
  return {};
}

void Log::CloseFile() {
  LogState& state = State();
  if (state.file >= 0) ::close(state.file);
  state.file = -1;
}

LogCapture::LogCapture(bool echo) : previousEcho_(State().echo) {
  Log::SetEcho(echo);
  sink_ = Log::AddSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() {
  Log::RemoveSink(sink_);
  Log::SetEcho(previousEcho_);
}

std::vector<std::string> LogCapture::Errors() const {
  std::vector<std::string> out;
  for (auto& l : lines_)
    if (l.level == LogLevel::Error) out.push_back(l.text);
  return out;
}

std::vector<std::string> LogCapture::Infos() const {
  std::vector<std::string> out;
  for (auto& l : lines_)
    if (l.level == LogLevel::Info) out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](auto& l) { return l.text.find(text) != std::string::npos; });
}

}  // namespace lh
