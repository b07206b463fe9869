#include "platform/sdl/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/sdl/SvgSizing.h"

namespace lh::sdl {
namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && std::equal(s.end() - n, s.end(), suffix, [](char a, char b) { return std::tolower(a) == b; });
}

constexpr int kMaxSide = 4096;
constexpr size_t kMaxPictureBytes = size_t{16} << 20;

// A surface in the one layout the rest of this file reads: 32 bits, bytes R, G, B, A.
SDL_Surface* AsRgba(SDL_Surface* surface) {
  if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  return rgba;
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
  // An SVG's text is kept to rasterise each size from; a PNG is read when its raster is made.
  if (p.svg) {
    ReadResult file = Storage::ReadFile(p.full, kMaxPictureBytes);
    if (!file) return fail(file.error);
    p.modified = file.modified;
    p.bytes = static_cast<int64_t>(file.bytes.size());
    p.document.assign(file.bytes.begin(), file.bytes.end());
    if (SizeSvg(p.document, 1, 1, &p.naturalWidth, &p.naturalHeight).empty()) return fail("no <svg> element in it");
  } else {
    OpenedFile file = Storage::OpenForReading(p.full, kMaxPictureBytes);
    if (!file) return fail(file.error);
    p.modified = file.modified;
    p.bytes = static_cast<int64_t>(file.size);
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

SDL_Surface* TextureCache::MakeSurface(Picture& p, int width, int height, int q, std::string& why) {
  RasterDiskCache::Key key{p.full, p.modified, p.bytes, width, height, q};
  SDL_Surface* surface = nullptr;
  if (disk_ && p.svg) {
    std::string problem;
    surface = disk_->Load(key, &problem);
    if (!problem.empty()) Log::Info(Concat("The cached raster of ", p.full, " ", problem, ": made again"));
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
      // Decoded from memory: SDL_image would open the path itself, and block on a FIFO.
      ReadResult file = Storage::ReadFile(p.full, kMaxPictureBytes);
      if (!file) why = file.error;
      SDL_RWops* rw = file ? SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size())) : nullptr;
      if (rw) surface = AsRgba(IMG_Load_RW(rw, /*freesrc=*/1));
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
  return surface;
}

SDL_Surface* TextureCache::Upright(const std::string& path, int width, int height) {
  Picture& p = Read(path);
  if (p.failed) return nullptr;
  std::string why;
  return MakeSurface(p, p.svg ? std::clamp(width, 1, kMaxSide) : 0, p.svg ? std::clamp(height, 1, kMaxSide) : 0, 0, why);
}

TextureCache::Raster* TextureCache::Make(Picture& p, int width, int height, int q, Sampling sampling) {
  std::string why;  // when no surface comes: why, if not SDL_image's own error
  SDL_Surface* surface = MakeSurface(p, width, height, q, why);
  auto raster = std::make_unique<Raster>(Raster{{}, width, height, q, sampling, frame_});
  if (surface) {
    StudyRows(surface, raster->texture);
    raster->texture.sdl = SDL_CreateTextureFromSurface(renderer_, surface);
    raster->texture.width = surface->w;
    raster->texture.height = surface->h;
  }
  if (!raster->texture.sdl) {
    if (why.empty()) why = surface ? SDL_GetError() : IMG_GetError();
    Log::Error(Concat("Cannot draw the picture ", p.full, ": ", why));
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
      if (frame_ - r->lastUsed <= kKeepUnusedFrames) return false;
      SDL_DestroyTexture(r->texture.sdl);
      return true;
    });
    std::erase_if(p.pending, [&](const Pending& s) { return s.last + 2 < frame_; });
  }
}

}  // namespace lh::sdl
