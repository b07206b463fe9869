/*
 * Runs a program through the shell and hands back its exit code and output by way of two files in
 * a scratch directory. RunGame quotes the arguments and passes the line to RunShell, which reads
 * the files once the command has ended. The scratch directory must exist by then, or the
 * redirections fail.
 */
#include "support/Process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lhtest {

// Makes one shell word of any text without null bytes: it's becomes 'it'\''s', and an empty string
// becomes ''.
std::string Quote(const std::string& s) {
  std::string out(1, '\'');
  for (char c : s) {
    if (c == '\'')
      out.append("'\\''");  // close the quote, an escaped quote, open again
    else
      out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

std::string ReadFile(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string, not as an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

ProcessResult RunShell(const std::string& command, const std::filesystem::path& scratch) {
  std::filesystem::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
  // Input from /dev/null gives a program that reads it an end of file instead of a wait.
  std::string full = command + " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
  int status = std::system(full.c_str());
  ProcessResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  return result;
}

ScratchDir::ScratchDir(const std::string& name)
    : path_(std::filesystem::temp_directory_path() / ("lanehop-" + name + "-" + std::to_string(::getpid()))) {
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ProcessResult RunGame(const std::vector<std::string>& args, const ScratchDir& scratch) {
  std::string command = Quote(LH_APP_BINARY) + " --data-dir " + Quote((scratch / "data").string()) + " --assets " +
                        Quote(std::string(LH_SOURCE_DIR) + "/assets");
  for (const std::string& a : args) command.append(1, ' ').append(Quote(a));
  return RunShell(command, scratch.Path());
}

}  // namespace lhtest
