/*
 * Reports problems through the log and the terminal, and looks at paths before they are written
 * to. The two path checks answer with an empty string when they find nothing wrong, else with the
 * reason as a phrase for a message.
 */
#include "app/Problems.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/Log.h"

namespace lh::app {

void Stop(std::string_view line, bool alreadyLogged) {
  // `alreadyLogged` leaves out only the log entry; stderr still gets the line when the log does
  // not echo.
  if (!alreadyLogged) Log::Error(line);
  if (!Log::Echo()) std::fprintf(stderr, "lanehop: %.*s\n", static_cast<int>(line.size()), line.data());
}

void Warn(std::string_view line) {
  Log::Info(line);
  if (!Log::Echo()) std::fprintf(stderr, "lanehop: %.*s\n", static_cast<int>(line.size()), line.data());
}

std::string OutputProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    return S_ISREG(st.st_mode) ? "" : "not a regular file; give a new path or a regular file to replace";
  // Only a missing file goes on to the directory test.
  if (errno != ENOENT) return std::strerror(errno);
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  // A bare "report.json" has no parent path, so the current directory is tested.
  if (dir.empty()) dir = ".";
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "its directory does not exist";
  if (::access(dir.c_str(), W_OK) != 0) return Concat("its directory cannot be written: ", std::strerror(errno));
  return "";
}

std::string DataDirectoryProblem(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? "" : "not a directory";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return ec ? Concat("cannot make it: ", ec.message()) : "";
}

}  // namespace lh::app
