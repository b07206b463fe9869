#include "platform/sdl/RasterDiskCache.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/Log.h"
#include "platform/Storage.h"

namespace lh::sdl {
namespace {

uint64_t Fnv1a(const void* data, size_t n, uint64_t hash = 0xcbf29ce484222325ull) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
  return hash;
}

// A cache file is the raster's width and height (32 bits each), its RGBA pixels row by row, then
// the key's hash, the check of everything before it, and a mark. Raw pixels, not PNG: decoding
// the PNGs of the first screen cost more than a third of the time to the first frame.
constexpr char kMark[8] = {'L', 'H', 'R', 'A', 'S', 'T', 'E', '2'};
constexpr size_t kHeader = 8;
constexpr size_t kTrailer = 8 + 8 + sizeof(kMark);
constexpr const char* kCacheExtension = ".raster";
constexpr size_t kMaxPixelBytes = size_t{256} << 20;
constexpr time_t kStaleSeconds = 600;  // a temporary file this old is a writer's that stopped half way

// A check of megabytes of pixels at memory speed: eight bytes a step, each mixed in by a multiply
// and a rotation, so a changed, moved or missing byte changes the result.
// `Words` goes on from `hash` over a piece whose length is a multiple of eight, so a file read
// in pieces (header, pixels) is checked as if it were whole.
uint64_t Words(uint64_t hash, const uint8_t* data, size_t n) {
  for (size_t i = 0; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    hash = ((hash ^ word) * 0xff51afd7ed558ccdull);
    hash = (hash << 29) | (hash >> 35);
  }
  return hash;
}
uint64_t CheckSeed(size_t n) { return 0x9e3779b97f4a7c15ull ^ n; }
uint64_t CheckEnd(uint64_t hash, const uint8_t* data, size_t n) {
  size_t whole = n / 8 * 8;
  return Fnv1a(data + whole, n - whole, Words(hash, data, whole));
}
uint64_t Check(const uint8_t* data, size_t n) { return CheckEnd(CheckSeed(n), data, n); }

// Reads exactly n bytes at `offset`; false on an error or a file that ends first.
bool ReadAt(int fd, void* to, size_t n, off_t offset) {
  auto* p = static_cast<uint8_t*>(to);
  while (n > 0) {
    ssize_t got = ::pread(fd, p, n, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t n) {
  while (n > 0) {
    ssize_t put = ::write(fd, data, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint64_t GetU64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The cache file's body: width and height, then the RGBA pixels row by row.
bool EncodeRaster(SDL_Surface* surface, std::vector<uint8_t>& out) {
  SDL_Surface* rgba = surface->format->format == SDL_PIXELFORMAT_RGBA32
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return false;
  const size_t row = static_cast<size_t>(rgba->w) * 4;
  out.clear();
  out.reserve(kHeader + row * static_cast<size_t>(rgba->h) + kTrailer);
  PutU64(out, static_cast<uint64_t>(rgba->h) << 32 | static_cast<uint32_t>(rgba->w));
  for (int y = 0; y < rgba->h; ++y) {
    const uint8_t* line = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    out.insert(out.end(), line, line + row);
  }
  if (rgba != surface) SDL_FreeSurface(rgba);
  return true;
}

bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string UserCacheDirectory() {
#ifdef __EMSCRIPTEN__
  return {};  // a browser page's files are gone with the visit, and it has no thread to write them
#else
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/lanehop";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/lanehop";
  return {};
#endif
}

RasterDiskCache::RasterDiskCache(std::string directory, uintmax_t maxBytes)
    : directory_(std::move(directory)), maxBytes_(maxBytes) {
  if (std::string why = OpenDirectory(/*make=*/false); !why.empty()) {
    messages_.push_back(why);
    broken_ = true;
    return;
  }
  // Kept under its size from the start: a run that makes no new raster would leave it as it is.
  if (dirFd_ >= 0) {
    pruneDue_ = true;
    writer_ = std::thread([this] { Run(); });
  }
}

RasterDiskCache::~RasterDiskCache() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    for (Job& job : jobs_) SDL_FreeSurface(job.surface);
    jobs_.clear();
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  if (dirFd_ >= 0) ::close(dirFd_);
}

std::string RasterDiskCache::OpenDirectory(bool make) {
  if (make) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(directory_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!ec && ::mkdir(directory_.c_str(), 0777) != 0 && errno != EEXIST)
      ec = std::error_code(errno, std::generic_category());
    if (ec) return Concat("Pictures are not cached on disk: cannot make ", directory_, ": ", ec.message());
  }
  // Not through a link: the cache writes only inside a directory of its own.
  int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT && !make) return {};  // made with the first raster written
    std::string cause = std::strerror(errno);
    struct stat st {};
    if (::lstat(directory_.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      return Concat("Pictures are not cached on disk: ", directory_, " is a symbolic link");
    return Concat("Pictures are not cached on disk: cannot open ", directory_, ": ", cause);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    std::string why = Concat("Pictures are not cached on disk: ", directory_, " belongs to another user");
    ::close(fd);
    return why;
  }
  dirFd_ = fd;
  return {};
}

uint64_t RasterDiskCache::Hash(const Key& key) {
  std::string text = Concat("v2|", key.file, "|", key.modified, "|", key.bytes, "|", key.width, "x", key.height, "|",
                            key.quarterTurns);
  return Fnv1a(text.data(), text.size());
}

std::string RasterDiskCache::NameOf(const Key& key) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx%s", static_cast<unsigned long long>(Hash(key)), kCacheExtension);
  return name;
}

SDL_Surface* RasterDiskCache::Load(const Key& key, std::string* problem) {
  problem->clear();
  const int dir = dirFd_;
  if (dir < 0 || key.width <= 0 || key.height <= 0) return nullptr;
  const std::string name = NameOf(key);
  const size_t row = static_cast<size_t>(key.width) * 4;
  const size_t pixels = row * static_cast<size_t>(key.height);
  const size_t body = kHeader + pixels;
  if (pixels > kMaxPixelBytes) return nullptr;
  auto drop = [&](std::string why) -> SDL_Surface* {
    *problem = std::move(why);
    ::unlinkat(dir, name.c_str(), 0);  // a directory planted there stays: the writer then says so
    return nullptr;
  };
  OpenedFile file = Storage::OpenForReadingAt(dir, name, directory_ + "/" + name, body + kTrailer, Links::Refuse);
  if (file.status == ReadStatus::Missing) return nullptr;  // not cached
  if (file.status == ReadStatus::TooLarge) return drop("was damaged");
  if (!file) return drop(Concat("was refused (", file.error, ")"));
  if (file.size != body + kTrailer) return drop("was damaged");
  // The pixels are read straight into the surface: a copy and a megabytes-large buffer fewer on
  // the way to the first frame.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, key.width, key.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface || static_cast<size_t>(surface->pitch) != row) {  // out of memory: the file is not to blame
    if (surface) SDL_FreeSurface(surface);
    return nullptr;
  }
  uint8_t header[kHeader], trailer[kTrailer];
  auto* to = static_cast<uint8_t*>(surface->pixels);
  bool whole = ReadAt(file.Fd(), header, kHeader, 0) && ReadAt(file.Fd(), to, pixels, kHeader) &&
               ReadAt(file.Fd(), trailer, kTrailer, static_cast<off_t>(body));
  uint64_t check = whole ? CheckEnd(Words(CheckSeed(body), header, kHeader), to, pixels) : 0;
  if (!whole || std::memcmp(trailer + 16, kMark, sizeof kMark) != 0 || GetU64(trailer) != Hash(key) ||
      GetU64(trailer + 8) != check ||
      GetU64(header) != (static_cast<uint64_t>(key.height) << 32 | static_cast<uint32_t>(key.width))) {
    SDL_FreeSurface(surface);
    return drop("was damaged");
  }
  ::futimens(file.Fd(), nullptr);  // used now: kept longest when the cache is pruned
  return surface;
}

void RasterDiskCache::Store(const Key& key, SDL_Surface* surface) {
  SDL_Surface* copy = SDL_DuplicateSurface(surface);
  if (!copy) return;
  std::lock_guard lock(mutex_);
  if (broken_ || stop_) {
    SDL_FreeSurface(copy);
    return;
  }
  jobs_.push_back({NameOf(key), Hash(key), copy});
  if (!writer_.joinable()) writer_ = std::thread([this] { Run(); });
  wake_.notify_one();
}

void RasterDiskCache::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return (jobs_.empty() && !busy_ && !pruneDue_) || !writer_.joinable(); });
}

std::vector<std::string> RasterDiskCache::TakeMessages() {
  std::lock_guard lock(mutex_);
  return std::exchange(messages_, {});
}

// Keeps the directory small (every window size brings rasters of its own): past the size, the
// files least recently used go (a read marks a file used), down to half of it; `keep`, the file
// just written, stays. A writer stopped half way leaves a temporary file: an old one goes too.
// Only regular files are counted or removed, each by its name in the directory.
void RasterDiskCache::Prune(const std::string& keep) {
  struct File {
    std::string name;
    int64_t used;
    uintmax_t bytes;
  };
  std::vector<File> files;
  uintmax_t total = 0;
  const int dir = dirFd_;
  int listFd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // its own position to read from
  DIR* list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!list) {
    if (listFd >= 0) ::close(listFd);
    return;
  }
  const time_t stale = std::time(nullptr) - kStaleSeconds;
  while (const dirent* entry = ::readdir(list)) {
    std::string name = entry->d_name;
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (EndsWith(name, ".tmp")) {
      if (st.st_mtim.tv_sec < stale) ::unlinkat(dir, name.c_str(), 0);
      continue;
    }
    // Rasters of this kind, and the PNG files an earlier version of the game kept here.
    if (!EndsWith(name, kCacheExtension) && !EndsWith(name, ".png")) continue;
    total += static_cast<uintmax_t>(st.st_size);
    files.push_back({std::move(name), static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     static_cast<uintmax_t>(st.st_size)});
  }
  ::closedir(list);
  if (total > maxBytes_) {
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
    for (const File& f : files) {
      if (total <= maxBytes_ / 2) break;
      if (f.name != keep && ::unlinkat(dir, f.name.c_str(), 0) == 0) total -= f.bytes;
    }
  }
  total_ = total;
}

// One raster into its file: a temporary file of its own made in the directory (never through
// a link: O_EXCL | O_NOFOLLOW), renamed over the name, which replaces whatever is there (a link
// too) without following it. Not synced: a file a crash damaged fails its check and is made again.
std::string RasterDiskCache::Write(const Job& job) {
  if (dirFd_ < 0) {
    if (std::string why = OpenDirectory(/*make=*/true); !why.empty()) return why;
    Prune({});
  }
  const int dir = dirFd_;
  std::vector<uint8_t> bytes;
  if (!EncodeRaster(job.surface, bytes)) return "Pictures are not cached on disk: a raster could not be converted";
  uint64_t check = Check(bytes.data(), bytes.size());
  PutU64(bytes, job.key);
  PutU64(bytes, check);
  bytes.insert(bytes.end(), kMark, kMark + sizeof kMark);
  if (bytes.size() > maxBytes_) return {};  // would push every other raster out, and itself

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld.%012llx.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(++temporaries_ & 0xFFFFFFFFFFFFull));
    temp = job.name + suffix;
    fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST)
      return Concat("Pictures are not cached on disk: cannot create a file in ", directory_, ": ",
                    std::strerror(errno));
  }
  if (fd < 0) return Concat("Pictures are not cached on disk: every temporary name in ", directory_, " is taken");
  bool written = WriteAll(fd, bytes.data(), bytes.size());
  int cause = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    cause = errno;
  }
  struct stat old {};
  uintmax_t replaced = ::fstatat(dir, job.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)
                           ? static_cast<uintmax_t>(old.st_size)
                           : 0;
  if (written && ::renameat(dir, temp.c_str(), dir, job.name.c_str()) != 0) {
    written = false;
    cause = errno;
  }
  if (!written) {
    ::unlinkat(dir, temp.c_str(), 0);
    return Concat("Pictures are not cached on disk: cannot write ", directory_, "/", job.name, ": ",
                  std::strerror(cause));
  }
  total_ = total_ - std::min(total_, replaced) + bytes.size();
  if (total_ > maxBytes_) Prune(job.name);
  return {};
}

void RasterDiskCache::Run() {
  for (;;) {
    Job job{};
    bool prune = false;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || pruneDue_ || !jobs_.empty(); });
      if (stop_) break;
      prune = std::exchange(pruneDue_, false);
      if (!prune) {
        job = jobs_.front();
        jobs_.pop_front();
      }
      busy_ = true;
    }
    std::string failure;
    if (prune) {
      Prune({});
    } else {
      failure = Write(job);
      SDL_FreeSurface(job.surface);
    }
    std::lock_guard lock(mutex_);
    if (!failure.empty()) {
      // One line, then no more tries: a full or read-only disk stays so for this run.
      messages_.push_back(failure);
      broken_ = true;
      for (Job& waiting : jobs_) SDL_FreeSurface(waiting.surface);
      jobs_.clear();
    }
    busy_ = false;
    idle_.notify_all();
  }
  std::lock_guard lock(mutex_);
  busy_ = false;
  idle_.notify_all();
}

}  // namespace lh::sdl
