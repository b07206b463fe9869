// The engine log: information and error lines, one line per event.
// Lines go to stderr by default; tests and the headless app attach sinks to capture them, and
// the app writes them to a log file in the data directory instead of the terminal.
#pragma once

#include <charconv>
#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lh {

enum class LogLevel { Info, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  // A log file stops growing here: a level that logs every frame must not fill the disk.
  static constexpr size_t kMaxFileBytes = size_t{8} << 20;

  static void Info(std::string_view line);
  static void Error(std::string_view line);
  static void Write(LogLevel level, std::string_view line);

  // Adds a sink that sees every line; returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Whether lines also go to stderr (on by default; the test runner keeps its output quiet).
  static void SetEcho(bool echo);
  static bool Echo();

  // Writes every later line to a new file at `path` too. A file already there is replaced
  // (unlinked first, so a copy of the game still writing to it keeps its own); only a plain
  // file is made, never a write through a link. False with `error` when it cannot be made.
  static bool OpenFile(const std::string& path, std::string* error = nullptr);
  // Writes every later line to the first of `paths` that no other running process holds: it
  // is held (flock) until CloseFile and emptied, while one held by another process is passed
  // over, never emptied nor replaced. Only a plain file of one link is reused, never a write
  // through a link. The path taken, or empty with `error` when none is free. Where the file
  // system cannot lock at all the first usable path is taken: there is no telling then.
  static std::string OpenFreeFile(const std::vector<std::string>& paths, std::string* error = nullptr);
  // A log file that cannot be written (a full disk) says so once on stderr, naming the file
  // and the cause, and takes no more lines: the game goes on, its log cut short where it says.
  static void CloseFile();
};

// Collects every line logged while it lives (tests).
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& Lines() const { return lines_; }
  std::vector<std::string> Errors() const;
  std::vector<std::string> Infos() const;
  bool Contains(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  int sink_;
  bool previousEcho_;
};

// Joins the arguments as text, the way the game builds its log and label lines.
// Text and whole numbers are appended directly (labels are rebuilt every frame, and a string
// stream costs a locale lookup each time); anything else goes through a stream, as it prints.
namespace detail {
template <class T>
void AppendText(std::string& out, const T& value) {
  using V = std::decay_t<T>;
  if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    if (value) out += value;  // a null pointer prints nothing, as on a stream
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out += std::string_view(value);
  } else if constexpr (std::is_same_v<V, char>) {
    out += value;
  } else if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool> && !std::is_same_v<V, signed char> &&
                       !std::is_same_v<V, unsigned char> && !std::is_same_v<V, char8_t>) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
  } else {
    std::ostringstream stream;
    stream << value;
    out += stream.str();
  }
}
}  // namespace detail

template <class... Args>
std::string Concat(const Args&... args) {
  std::string out;
  (detail::AppendText(out, args), ...);
  return out;
}

}  // namespace lh
