#include "platform/Log.h"

#include <fcntl.h>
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
  size_t fileBytes = 0; // written to it so far
  bool fileFull = false;
  std::string line;     // reused to build each file line
};

LogState& State() {
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) { return level == LogLevel::Error ? "[error] " : "[info] "; }

// A failed write (a full disk) loses the line, never the game: the log is only a record.
void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void WriteToFile(LogState& state, LogLevel level, std::string_view text) {
  if (state.file < 0 || state.fileFull) return;
  std::string& line = state.line;
  line.assign(Prefix(level)).append(text).push_back('\n');
  if (state.fileBytes + line.size() > Log::kMaxFileBytes) {
    state.fileFull = true;
    line.assign("[info] The log is full: later lines are left out\n");
  }
  WriteAll(state.file, line.data(), line.size());
  state.fileBytes += line.size();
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
  LogState& state = State();
  state.file = fd;
  state.fileBytes = 0;
  state.fileFull = false;
  return true;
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
