// Runs the built `lanehop` program in a scratch directory, for end-to-end tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lhtest {

struct ProcessResult {
  int exitCode = -1;
  std::string out, err;
};

// Runs `command` (already quoted) through the shell and collects its output.
ProcessResult RunShell(const std::string& command, const std::filesystem::path& scratch);
std::string Quote(const std::string& s);
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name);
  ~ScratchDir();
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// `lanehop` with these arguments, its data directory in `scratch`.
ProcessResult RunGame(const std::vector<std::string>& args, const ScratchDir& scratch);

}  // namespace lhtest
