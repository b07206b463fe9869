// Rasters kept between runs as files of raw RGBA pixels (read back at memory speed, where
// decoding PNGs held up the first frame) in a directory of the user's cache, one file per
// picture file, modification time, file size, raster size and turn. Each file ends with a check
// (its key and a hash of its bytes): a damaged, cut-short or foreign file is ignored, removed and
// made again.
//
// The directory is one the user owns and not a link; everything in it is reached through the
// directory opened once, and only regular files are read or written there: a FIFO planted at a
// raster's name would hang the reader, and a link would have the writer create its target
// outside. Files are written by a thread of its own, each to a temporary file of its own renamed
// into place, so a crash leaves no half file. The directory is kept under its size: pruned as the
// cache starts and whenever a write takes it past the size.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace lh::sdl {

class RasterDiskCache {
 public:
  static constexpr uintmax_t kDefaultMaxBytes = uintmax_t{64} << 20;
  // At most `maxBytes` of files are kept; a raster larger than that is not kept at all.
  explicit RasterDiskCache(std::string directory, uintmax_t maxBytes = kDefaultMaxBytes);
  ~RasterDiskCache();  // finishes the file being written; the ones waiting are dropped
  RasterDiskCache(const RasterDiskCache&) = delete;
  RasterDiskCache& operator=(const RasterDiskCache&) = delete;

  // The cache file's name for a raster of `file` (the hash of the key, 16 hex digits + .raster).
  struct Key {
    std::string file;                 // full path of the picture
    int64_t modified = 0, bytes = 0;  // of the picture file, in nanoseconds since the epoch, bytes
    int width = 0, height = 0, quarterTurns = 0;
  };
  static uint64_t Hash(const Key& key);
  static std::string NameOf(const Key& key);
  std::string PathOf(const Key& key) const { return directory_ + "/" + NameOf(key); }

  // The raster as a 32-bit RGBA surface (the caller frees it), or nullptr when there is none.
  // When the file at its name is unusable (damaged, not a regular file) `problem` gets why in
  // a few words, and the file is removed.
  SDL_Surface* Load(const Key& key, std::string* problem);
  // Keeps a copy of `surface` under `key`, written in the background.
  void Store(const Key& key, SDL_Surface* surface);
  // Waits until the pruning at start and every file handed to Store are done (tests, and
  // before reading one back).
  void Flush();
  // Lines to log, gathered from the writer thread (the log is the main thread's).
  std::vector<std::string> TakeMessages();

 private:
  struct Job {
    std::string name;  // in the directory
    uint64_t key;
    SDL_Surface* surface;
  };
  void Run();
  // Opens the directory (making it first with `make`); "" or the reason it cannot be used.
  std::string OpenDirectory(bool make);
  std::string Write(const Job& job);
  void Prune(const std::string& keep);

  std::string directory_;
  uintmax_t maxBytes_;
  std::atomic<int> dirFd_{-1};  // set once, by the constructor or by the writer that makes it
  uintmax_t total_ = 0;         // bytes of rasters in the directory, as the writer last counted
  uint64_t temporaries_ = 0;    // the writer's temporary files so far, for their names
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  std::vector<std::string> messages_;
  bool busy_ = false, stop_ = false, broken_ = false, pruneDue_ = false;
  std::thread writer_;
};

// The user's cache directory for the game: $XDG_CACHE_HOME/lanehop, else ~/.cache/lanehop;
// empty when neither can be found.
std::string UserCacheDirectory();

}  // namespace lh::sdl
