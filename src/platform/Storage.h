// Files in the per-user persistent data directory. Writes replace a file atomically
// (temporary file in the same directory, flushed to disk, renamed over the old one), so a
// crash or a full disk never leaves a cut-short file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lh {

struct IoResult {
  bool ok = true;
  std::string error;  // one line, naming the path and the cause
  explicit operator bool() const { return ok; }
  static IoResult Fail(std::string message) { return {false, std::move(message)}; }
};

class Storage {
 public:
  // The persistent data directory, without a trailing slash. Created when missing.
  void SetDataDirectory(std::string directory);
  const std::string& DataDirectory() const { return directory_; }

  static bool Exists(const std::string& path);
  // Reads a whole file, refusing files longer than maxBytes (outside input is never trusted).
  static std::optional<std::vector<uint8_t>> Read(const std::string& path, size_t maxBytes,
                                                  std::string* error = nullptr);
  static IoResult ReplaceAtomically(const std::string& path, std::span<const uint8_t> bytes);
  // Renames `from` to `to`, or to `to` + ".1", ".2", ... when `to` exists: never overwrites.
  // Returns the path used.
  static std::optional<std::string> MoveAside(const std::string& from, const std::string& to,
                                              std::string* error = nullptr);

 private:
  std::string directory_ = ".";
};

}  // namespace lh
