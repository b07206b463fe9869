/*
 * Finds the program's directory by reading the link Linux keeps at /proc/self/exe, using the
 * error-code overload so that failure gives an empty string instead of an exception.
 */
#include "platform/Executable.h"

#include <filesystem>
#include <system_error>

namespace lh {

std::string ExecutableDirectory() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !exe.is_absolute()) return "";
  return exe.parent_path().string();
}

}  // namespace lh
