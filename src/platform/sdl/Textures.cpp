#include "platform/sdl/Textures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/sdl/Picture.h"

namespace lh::sdl {
namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && std::equal(s.end() - n, s.end(), suffix, [](char a, char b) { return std::tolower(a) == b; });
}

constexpr uint64_t kKeepFrames = 300;  // about five seconds unused
constexpr size_t kMaxTextures = 512;
constexpr int kMaxSide = 4096;

template <class Map>
void Evict(Map& entries, uint64_t frame) {
  if (entries.size() < kMaxTextures / 2) return;
  for (auto it = entries.begin(); it != entries.end();) {
    if (frame - it->second.lastUsed > kKeepFrames || entries.size() > kMaxTextures) {
      SDL_DestroyTexture(it->second.texture);
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
}

// A surface in the one layout the rest of this file reads: 32 bits, bytes R, G, B, A.
SDL_Surface* AsRgba(SDL_Surface* surface) {
  if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  return rgba;
}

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

// A number at the start of an SVG length ("900", "900px"); 0 for anything else ("100%", "2in").
float SvgPixels(const std::string& value) {
  char* end = nullptr;
  float v = std::strtof(value.c_str(), &end);
  if (end == value.c_str() || !(v > 0.0f) || !std::isfinite(v)) return 0.0f;
  std::string unit(end);
  while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
  return unit.empty() || unit == "px" ? v : 0.0f;
}

}  // namespace

// --- Rasters --------------------------------------------------------------------------------------

void StudyRows(SDL_Surface* rgba, Texture& out) {
  const int h = rgba->h, w = rgba->w;
  out.opaqueRows.assign(h, false);
  out.clearRows.assign(h, false);
  out.flatRunOf.assign(h, -1);
  out.flatRuns.clear();
  out.opaque = w > 0 && h > 0;
  if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
  auto rowAt = [&](int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) +
                                             static_cast<size_t>(y) * rgba->pitch);
  };
  // Bytes r, g, b, a in memory whatever the machine's byte order.
  auto channel = [](uint32_t pixel, int c) { return reinterpret_cast<const uint8_t*>(&pixel)[c]; };
  std::vector<uint8_t> flat(h, 0);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = rowAt(y);
    bool opaque = true, clear = true, same = w > 0;
    for (int x = 0; x < w; ++x) {
      uint8_t a = channel(row[x], 3);
      opaque = opaque && a == 255;
      clear = clear && a == 0;
      same = same && row[x] == row[0];
      if (!opaque && !clear && !same) break;
    }
    out.opaqueRows[y] = opaque;
    out.clearRows[y] = clear && w > 0;
    flat[y] = opaque && same;
    out.opaque = out.opaque && opaque;
  }
  // Runs of flat rows, each as long as the straight line from its first row's colour to its
  // last row's stays within a level of every row between: the slopes that keep it within are
  // narrowed row by row.
  constexpr float kTolerance = 1.0f;
  auto colourOf = [&](int y, int c) { return static_cast<float>(channel(rowAt(y)[0], c)); };
  for (int y = 0; y < h;) {
    if (!flat[y]) {
      ++y;
      continue;
    }
    float low[3] = {-1e9f, -1e9f, -1e9f}, high[3] = {1e9f, 1e9f, 1e9f};
    int last = y;
    while (last + 1 < h && flat[last + 1]) {
      int next = last + 1;
      float down = static_cast<float>(next - y);
      bool fits = true;
      for (int c = 0; c < 3; ++c) {
        float slope = (colourOf(next, c) - colourOf(y, c)) / down;
        fits = fits && slope >= low[c] && slope <= high[c];
      }
      if (!fits) break;
      for (int c = 0; c < 3; ++c) {
        low[c] = std::max(low[c], (colourOf(next, c) - kTolerance - colourOf(y, c)) / down);
        high[c] = std::min(high[c], (colourOf(next, c) + kTolerance - colourOf(y, c)) / down);
      }
      last = next;
    }
    FlatRun run;
    run.first = y;
    for (int c = 0; c < 3; ++c) {
      run.colour[c] = colourOf(y, c);
      run.slope[c] = last > y ? (colourOf(last, c) - colourOf(y, c)) / static_cast<float>(last - y) : 0.0f;
    }
    for (int r = y; r <= last; ++r) out.flatRunOf[r] = static_cast<int>(out.flatRuns.size());
    out.flatRuns.push_back(run);
    y = last + 1;
  }
  if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
}

SDL_Surface* TurnSurface(SDL_Surface* surface, int quarterTurns) {
  int q = ((quarterTurns % 4) + 4) % 4;
  int w = surface->w, h = surface->h;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, q % 2 ? h : w, q % 2 ? w : h, 32, surface->format->format);
  if (!out) return nullptr;
  auto in = [&](int x, int y) {
    return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                              static_cast<size_t>(y) * surface->pitch + x * 4);
  };
  for (int y = 0; y < out->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch);
    for (int x = 0; x < out->w; ++x) {
      // Counter-clockwise on screen: the old top right corner becomes the top left.
      switch (q) {
        case 0:
          row[x] = in(x, y);
          break;
        case 1:
          row[x] = in(w - 1 - y, x);
          break;
        case 2:
          row[x] = in(w - 1 - x, h - 1 - y);
          break;
        default:
          row[x] = in(y, h - 1 - x);
          break;
      }
    }
  }
  return out;
}

std::string SizeSvg(const std::string& document, int width, int height, float* naturalWidth, float* naturalHeight) {
  // The root element: the first "<svg" tag outside comments and declarations.
  size_t at = 0;
  for (;;) {
    at = document.find('<', at);
    if (at == std::string::npos) return {};
    if (document.compare(at, 4, "<!--") == 0) {
      at = document.find("-->", at);
      if (at == std::string::npos) return {};
      continue;
    }
    if (document.compare(at, 4, "<svg") == 0 && at + 4 < document.size()) {
      char c = document[at + 4];
      if (std::isspace(static_cast<unsigned char>(c)) || c == '>' || c == '/') break;
    }
    ++at;
  }
  struct Attribute {
    std::string name, value;
    char quote;
  };
  std::vector<Attribute> attributes;
  size_t i = at + 4, n = document.size();
  auto space = [&] {
    while (i < n && std::isspace(static_cast<unsigned char>(document[i]))) ++i;
  };
  for (;;) {
    space();
    if (i >= n) return {};
    if (document[i] == '>' || document[i] == '/') break;
    size_t nameStart = i;
    while (i < n && document[i] != '=' && !std::isspace(static_cast<unsigned char>(document[i])) && document[i] != '>')
      ++i;
    std::string name = document.substr(nameStart, i - nameStart);
    space();
    if (i >= n || document[i] != '=') return {};
    ++i;
    space();
    if (i >= n || (document[i] != '"' && document[i] != '\'')) return {};
    char quote = document[i++];
    size_t close = document.find(quote, i);
    if (close == std::string::npos) return {};
    attributes.push_back({name, document.substr(i, close - i), quote});
    i = close + 1;
  }
  float w = 0, h = 0, boxW = 0, boxH = 0;
  bool box = false;
  for (const Attribute& a : attributes) {
    if (a.name == "width") w = SvgPixels(a.value);
    if (a.name == "height") h = SvgPixels(a.value);
    if (a.name == "viewBox") {
      float x0, y0;
      box = std::sscanf(a.value.c_str(), "%f%*[ ,]%f%*[ ,]%f%*[ ,]%f", &x0, &y0, &boxW, &boxH) == 4 && boxW > 0 &&
            boxH > 0;
    }
  }
  if (!(w > 0 && h > 0) && box) w = boxW, h = boxH;
  if (naturalWidth) *naturalWidth = w;
  if (naturalHeight) *naturalHeight = h;
  std::string tag = "<svg";
  for (const Attribute& a : attributes) {
    if (a.name == "width" || a.name == "height" || a.name == "preserveAspectRatio") continue;
    tag += Concat(" ", a.name, "=", std::string(1, a.quote), a.value, std::string(1, a.quote));
  }
  // Without a viewBox the drawing would keep its own size instead of stretching to the new one.
  if (!box && w > 0 && h > 0) tag += Concat(" viewBox=\"0 0 ", w, " ", h, "\"");
  tag += Concat(" width=\"", width, "\" height=\"", height, "\" preserveAspectRatio=\"none\"");
  return document.substr(0, at) + tag + document.substr(i);
}

// --- The disk cache -------------------------------------------------------------------------------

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
  IMG_Init(IMG_INIT_PNG);  // here, on the main thread, before the writer encodes anything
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
}

uint64_t RasterDiskCache::Hash(const Key& key) {
  std::string text = Concat("v2|", key.file, "|", key.modified, "|", key.bytes, "|", key.width, "x", key.height, "|",
                            key.quarterTurns);
  return Fnv1a(text.data(), text.size());
}

std::string RasterDiskCache::PathOf(const Key& key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx%s", static_cast<unsigned long long>(Hash(key)), kCacheExtension);
  return directory_ + "/" + name;
}

SDL_Surface* RasterDiskCache::Load(const Key& key, bool* damaged) {
  *damaged = false;
  std::string path = PathOf(key);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;  // not cached (or not readable: made again, and written anew)
  SDL_Surface* surface = nullptr;
  auto reject = [&]() -> SDL_Surface* {
    if (surface) SDL_FreeSurface(surface);
    ::close(fd);
    *damaged = true;
    ::unlink(path.c_str());
    return nullptr;
  };
  // The pixels are read straight into the surface: a copy and a megabytes-large buffer fewer on
  // the way to the first frame.
  const size_t row = static_cast<size_t>(std::max(key.width, 0)) * 4;
  const size_t pixels = row * static_cast<size_t>(std::max(key.height, 0));
  const size_t body = kHeader + pixels;
  struct stat info{};
  if (key.width <= 0 || key.height <= 0 || pixels > (size_t{256} << 20) || ::fstat(fd, &info) != 0 ||
      static_cast<uintmax_t>(info.st_size) != body + kTrailer)
    return reject();
  surface = SDL_CreateRGBSurfaceWithFormat(0, key.width, key.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface || static_cast<size_t>(surface->pitch) != row) {  // out of memory: the file is not to blame
    if (surface) SDL_FreeSurface(surface);
    ::close(fd);
    return nullptr;
  }
  uint8_t header[kHeader], trailer[kTrailer];
  auto* to = static_cast<uint8_t*>(surface->pixels);
  if (!ReadAt(fd, header, kHeader, 0) || !ReadAt(fd, to, pixels, kHeader) ||
      !ReadAt(fd, trailer, kTrailer, static_cast<off_t>(body)))
    return reject();
  uint64_t check = CheckEnd(Words(CheckSeed(body), header, kHeader), to, pixels);
  if (std::memcmp(trailer + 16, kMark, sizeof kMark) != 0 || GetU64(trailer) != Hash(key) ||
      GetU64(trailer + 8) != check ||
      GetU64(header) != (static_cast<uint64_t>(key.height) << 32 | static_cast<uint32_t>(key.width)))
    return reject();
  ::close(fd);
  ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);  // used now: kept longest when the cache is pruned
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
  jobs_.push_back({PathOf(key), Hash(key), copy});
  if (!writer_.joinable()) writer_ = std::thread([this] { Run(); });
  wake_.notify_one();
}

void RasterDiskCache::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return (jobs_.empty() && !busy_) || !writer_.joinable(); });
}

std::vector<std::string> RasterDiskCache::TakeMessages() {
  std::lock_guard lock(mutex_);
  return std::exchange(messages_, {});
}

// Keeps the directory small (every window size brings rasters of its own): past kMaxBytes,
// the files least recently used go (a read marks a file used), down to half of it. A writer
// stopped half way leaves a temporary file: an old one goes too.
void RasterDiskCache::Prune() {
  namespace fs = std::filesystem;
  struct File {
    fs::path path;
    fs::file_time_type used;
    uintmax_t bytes;
  };
  std::vector<File> files;
  uintmax_t total = 0;
  std::error_code ec;
  auto stale = fs::file_time_type::clock::now() - std::chrono::minutes(10);
  for (const fs::directory_entry& e : fs::directory_iterator(directory_, ec)) {
    if (!e.is_regular_file(ec)) continue;
    // The temporary file of a writer that was stopped half way.
    if (e.path().extension() == ".tmp" && e.last_write_time(ec) < stale && !ec) fs::remove(e.path(), ec);
    // Rasters of this kind, and the PNG files an earlier version of the game kept here.
    if (e.path().extension() != kCacheExtension && e.path().extension() != ".png") continue;
    File f{e.path(), e.last_write_time(ec), e.file_size(ec)};
    if (ec) continue;
    total += f.bytes;
    files.push_back(std::move(f));
  }
  if (total <= maxBytes_) return;
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
  for (const File& f : files) {
    if (total <= maxBytes_ / 2) break;
    if (fs::remove(f.path, ec)) total -= f.bytes;
  }
}

void RasterDiskCache::Run() {
  bool madeDirectory = false;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      if (stop_) break;
      job = jobs_.front();
      jobs_.pop_front();
      busy_ = true;
    }
    std::string failure;
    if (!madeDirectory) {
      std::error_code ec;
      std::filesystem::create_directories(directory_, ec);
      if (ec) failure = Concat("Pictures are not cached on disk: cannot make ", directory_, ": ", ec.message());
      madeDirectory = !ec;
      if (madeDirectory) Prune();
    }
    if (failure.empty()) {
      std::vector<uint8_t> bytes;
      if (!EncodeRaster(job.surface, bytes)) {
        failure = "Pictures are not cached on disk: a raster could not be converted";
      } else {
        uint64_t check = Check(bytes.data(), bytes.size());
        PutU64(bytes, job.key);
        PutU64(bytes, check);
        bytes.insert(bytes.end(), kMark, kMark + sizeof kMark);
        if (IoResult written = Storage::ReplaceAtomically(job.path, bytes); !written)
          failure = Concat("Pictures are not cached on disk: ", written.error);
      }
    }
    SDL_FreeSurface(job.surface);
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

// --- Pictures -------------------------------------------------------------------------------------

TextureCache::TextureCache(SDL_Renderer* renderer, std::string assetRoot, std::string diskCache)
    : renderer_(renderer), root_(std::move(assetRoot)) {
  if (!diskCache.empty()) disk_ = std::make_unique<RasterDiskCache>(std::move(diskCache));
}

TextureCache::~TextureCache() {
  for (auto& [path, picture] : pictures_)
    for (auto& raster : picture.rasters) SDL_DestroyTexture(raster->texture.sdl);
  if (dot_) SDL_DestroyTexture(dot_->sdl);
}

TextureCache::Picture& TextureCache::Read(const std::string& path) {
  Picture& p = pictures_[path];
  if (p.read) return p;
  p.read = true;
  p.firstDrawn = frame_;
  p.full = !path.empty() && path[0] == '/' ? path : root_ + "/" + path;
  p.svg = EndsWith(path, ".svg");
  auto fail = [&](const std::string& why) -> Picture& {
    Log::Error(Concat("Cannot draw the picture ", p.full, ": ", why));
    p.failed = true;
    return p;
  };
  struct stat st {};
  if (::stat(p.full.c_str(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  p.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  p.bytes = static_cast<int64_t>(st.st_size);
  if (p.svg) {
    std::string error;
    auto bytes = Storage::Read(p.full, size_t{16} << 20, &error);
    if (!bytes) return fail(error);
    p.document.assign(bytes->begin(), bytes->end());
    if (SizeSvg(p.document, 1, 1, &p.naturalWidth, &p.naturalHeight).empty()) return fail("no <svg> element in it");
  }
  return p;
}

void TextureCache::NaturalSize(const std::string& path, float* width, float* height) {
  Picture& p = Read(path);
  *width = *height = 0.0f;
  if (p.failed) return;
  if (!p.svg && p.rasters.empty()) Sprite(path, 1, 1);  // a PNG's size is known once it is read
  if (!p.svg && !p.rasters.empty()) {
    p.naturalWidth = static_cast<float>(p.rasters.front()->texture.width);
    p.naturalHeight = static_cast<float>(p.rasters.front()->texture.height);
  }
  *width = p.naturalWidth;
  *height = p.naturalHeight;
}

const Texture* TextureCache::Sprite(const std::string& path, int width, int height, Sampling sampling,
                                    int quarterTurns) {
  int q = ((quarterTurns % 4) + 4) % 4;
  Picture& p = Read(path);
  if (p.failed) return nullptr;
  if (!p.svg) width = height = 0;  // a PNG has the one size of its own
  width = p.svg ? std::clamp(width, 1, kMaxSide) : 0;
  height = p.svg ? std::clamp(height, 1, kMaxSide) : 0;
  // The raster of this very size, else the nearest of a kind: the smallest larger one, or the
  // largest.
  auto area = [](const Raster* r) { return int64_t{r->width} * r->height; };
  int64_t want = int64_t{width} * height;
  auto nearestOf = [&](Sampling kind) {
    Raster* nearest = nullptr;
    for (auto& r : p.rasters) {
      if (r->quarterTurns != q || r->sampling != kind) continue;
      bool better = !nearest || (area(r.get()) >= want ? area(nearest) < want || area(r.get()) < area(nearest)
                                                       : area(nearest) < want && area(r.get()) > area(nearest));
      if (better) nearest = r.get();
    }
    return nearest;
  };
  for (auto& r : p.rasters) {
    if (r->quarterTurns == q && r->sampling == sampling && r->width == width && r->height == height) {
      r->lastUsed = frame_;
      return &r->texture;
    }
  }
  // A new size is rasterised once it is asked for two frames running; until then a picture
  // that has shown before is drawn from a raster it has, scaled.
  auto pending = std::find_if(p.pending.begin(), p.pending.end(), [&](const Pending& s) {
    return s.width == width && s.height == height && s.quarterTurns == q && s.sampling == sampling;
  });
  if (pending == p.pending.end()) {
    p.pending.push_back({width, height, q, sampling, frame_, frame_});
    pending = p.pending.end() - 1;
  } else if (pending->last + 1 < frame_) {
    pending->first = frame_;
  }
  pending->last = frame_;
  if (pending->first == frame_ && p.firstDrawn != frame_) {
    // Scaled, a raster is sampled smoothly: an exact one would show blocks. A picture with no
    // smooth raster yet gets one at this size, which the rest of the tween then borrows.
    if (Raster* nearest = nearestOf(Sampling::Smooth)) {
      nearest->lastUsed = frame_;
      return &nearest->texture;
    }
    if (sampling == Sampling::Exact) {
      Raster* made = Make(p, width, height, q, Sampling::Smooth);
      return made ? &made->texture : nullptr;
    }
  }
  p.pending.erase(pending);
  Raster* made = Make(p, width, height, q, sampling);
  return made ? &made->texture : nullptr;
}

TextureCache::Raster* TextureCache::Make(Picture& p, int width, int height, int q, Sampling sampling) {
  RasterDiskCache::Key key{p.full, p.modified, p.bytes, width, height, q};
  SDL_Surface* surface = nullptr;
  if (disk_ && p.svg) {
    bool damaged = false;
    surface = disk_->Load(key, &damaged);
    if (damaged) Log::Info(Concat("The cached raster of ", p.full, " was damaged: made again"));
    if (surface) ++readFromDisk_;
  }
  if (!surface) {
    if (p.svg) {
      // The picture's own frame: a turned picture is rasterised upright, then turned.
      int w = q % 2 ? height : width, h = q % 2 ? width : height;
      std::string sized = SizeSvg(p.document, w, h);
      if (SDL_RWops* rw = SDL_RWFromConstMem(sized.data(), static_cast<int>(sized.size()))) {
        surface = AsRgba(IMG_LoadSizedSVG_RW(rw, w, h));
        SDL_RWclose(rw);
      }
    } else {
      surface = AsRgba(IMG_Load(p.full.c_str()));
    }
    if (surface && q != 0) {
      SDL_Surface* turned = TurnSurface(surface, q);
      SDL_FreeSurface(surface);
      surface = turned;
    }
    if (surface) {
      ++rasterised_;
      // A PNG reads as fast as its copy would.
      if (disk_ && p.svg) disk_->Store(key, surface);
    }
  }
  auto raster = std::make_unique<Raster>(Raster{{}, width, height, q, sampling, frame_});
  if (surface) {
    StudyRows(surface, raster->texture);
    raster->texture.sdl = SDL_CreateTextureFromSurface(renderer_, surface);
    raster->texture.width = surface->w;
    raster->texture.height = surface->h;
  }
  if (!raster->texture.sdl) {
    Log::Error(Concat("Cannot draw the picture ", p.full, ": ", surface ? SDL_GetError() : IMG_GetError()));
    if (surface) SDL_FreeSurface(surface);
    p.failed = true;
    return nullptr;
  }
  SDL_FreeSurface(surface);
  SDL_SetTextureBlendMode(raster->texture.sdl, SDL_BLENDMODE_BLEND);
  // Right after making it, while SDL's record of the bound texture is fresh: SDL applies a
  // scale mode at once, not in turn with the copies it has queued.
  if (sampling == Sampling::Exact) SDL_SetTextureScaleMode(raster->texture.sdl, SDL_ScaleModeNearest);
  p.rasters.push_back(std::move(raster));
  return p.rasters.back().get();
}

const Texture* TextureCache::Dot() {
  if (dot_) return dot_.get();
  const int size = 128;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  auto* px = static_cast<uint32_t*>(s->pixels);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // A disc with a smooth edge about a pixel and a half wide.
      float dx = x + 0.5f - size / 2.0f, dy = y + 0.5f - size / 2.0f;
      float a = std::clamp((size / 2.0f - std::sqrt(dx * dx + dy * dy)) / 1.5f, 0.0f, 1.0f);
      px[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, 255, 255, 255, static_cast<uint8_t>(a * 255));
    }
  }
  auto dot = std::make_unique<Texture>();
  StudyRows(s, *dot);
  dot->sdl = SDL_CreateTextureFromSurface(renderer_, s);
  dot->width = dot->height = size;
  SDL_FreeSurface(s);
  if (!dot->sdl) return nullptr;
  SDL_SetTextureBlendMode(dot->sdl, SDL_BLENDMODE_BLEND);
  dot_ = std::move(dot);
  return dot_.get();
}

void TextureCache::EndFrame() {
  ++frame_;
  if (disk_)
    for (const std::string& line : disk_->TakeMessages()) Log::Error(line);
  if (frame_ % 60 != 0) return;
  for (auto& [path, p] : pictures_) {
    std::erase_if(p.rasters, [&](const std::unique_ptr<Raster>& r) {
      if (frame_ - r->lastUsed <= kKeepFrames) return false;
      SDL_DestroyTexture(r->texture.sdl);
      return true;
    });
    std::erase_if(p.pending, [&](const Pending& s) { return s.last + 2 < frame_; });
  }
}

// --- Text ---------------------------------------------------------------------------------------

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error(Concat("Text cannot be drawn: ", TTF_GetError()));
    return;
  }
  const char* dirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF", "/usr/local/share/fonts"};
  for (const char* dir : dirs) {
    std::string d = dir;
    if (Storage::Exists(d + "/DejaVuSans.ttf")) {
      regular_ = d + "/DejaVuSans.ttf";
      bold_ = Storage::Exists(d + "/DejaVuSans-Bold.ttf") ? d + "/DejaVuSans-Bold.ttf" : regular_;
      italic_ = Storage::Exists(d + "/DejaVuSans-Oblique.ttf") ? d + "/DejaVuSans-Oblique.ttf" : regular_;
      boldItalic_ = Storage::Exists(d + "/DejaVuSans-BoldOblique.ttf") ? d + "/DejaVuSans-BoldOblique.ttf" : bold_;
      break;
    }
  }
  if (regular_.empty()) {
    Log::Error("Text cannot be drawn: the DejaVu fonts are not installed (package fonts-dejavu-core)");
    return;
  }
  available_ = true;
}

TextCache::~TextCache() {
  for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

TTF_Font* TextCache::Font(const TextStyle& style) {
  if (!available_) return nullptr;
  int px = std::clamp(style.pixelSize, 4, 512);
  int key = px * 4 + (style.bold ? 1 : 0) + (style.italic ? 2 : 0);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::string& file = style.bold ? (style.italic ? boldItalic_ : bold_) : (style.italic ? italic_ : regular_);
  TTF_Font* font = TTF_OpenFont(file.c_str(), px);
  if (!font) {
    Log::Error(Concat("Cannot open the font ", file, ": ", TTF_GetError()));
    available_ = false;
    return nullptr;
  }
  fonts_[key] = font;
  return font;
}

SDL_Texture* TextCache::Text(const std::string& text, const TextStyle& style, int* width, int* height) {
  if (text.empty()) return nullptr;
  std::string key = std::to_string(style.pixelSize) + (style.bold ? "b" : "-") + (style.italic ? "i" : "-") + text;
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    *width = it->second.width;
    *height = it->second.height;
    return it->second.texture;
  }
  TTF_Font* font = Font(style);
  if (!font) return nullptr;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  *width = surface->w;
  *height = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);  // always drawn at its size, at whole pixels
  entries_[key] = {texture, *width, *height, frame_};
  return texture;
}

int TextCache::Measure(const std::string& text, const TextStyle& style) {
  TTF_Font* font = Font(style);
  int w = 0, h = 0;
  if (font && !text.empty()) TTF_SizeUTF8(font, text.c_str(), &w, &h);
  return w;
}

int TextCache::LineHeight(const TextStyle& style) {
  TTF_Font* font = Font(style);
  return font ? TTF_FontLineSkip(font) : style.pixelSize;
}

void TextCache::EndFrame() {
  ++frame_;
  Evict(entries_, frame_);
}

}  // namespace lh::sdl
