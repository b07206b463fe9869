/*
 * Rotates pictures on the CPU and keeps the results as textures in two levels: upright surfaces by
 * path and size, and turned textures by path, size and step. Get looks in the second level first;
 * on a miss it takes the upright surface from the first, or from the picture cache, and turns it.
 * Both levels stamp their entries with the frame counter that EndFrame advances, and EndFrame
 * drops the stale ones. The destructor destroys textures, so it has to run before the SDL renderer
 * goes.
 */
#include "platform/sdl/TurnedSprites.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace lh::sdl {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Gives 0 to steps - 1. With 128 steps, -90 degrees is -0.25 turns, made 0.75, so step 96; 359
// degrees rounds up to 128, which the final modulo brings back to 0.
int TurnStep(float degrees, int steps) {
  if (!std::isfinite(degrees)) return 0;
  double turns = std::fmod(static_cast<double>(degrees) / 360.0, 1.0);
  if (turns < 0.0) turns += 1.0;
  return static_cast<int>(std::lround(turns * steps)) % steps;
}

// Walks the output pixels and looks each one up in the source, so the result has no holes. A
// converted copy is freed here on every path, the caller's surface never; the caller owns the
// result.
SDL_Surface* TurnSmoothly(SDL_Surface* upright, float degrees) {
  SDL_Surface* in = upright->format->format == SDL_PIXELFORMAT_RGBA32
                        ? upright
                        : SDL_ConvertSurfaceFormat(upright, SDL_PIXELFORMAT_RGBA32, 0);
  if (!in) return nullptr;
  const int w = in->w, h = in->h;
  const double angle = degrees * kPi / 180.0, c = std::cos(angle), s = std::sin(angle);
  // The turned picture's box, a clear pixel around it, and the same evenness as the upright
  // sides so that the centres meet on the pixel grid.
  auto side = [](double extent, int uprightSide) {
    // The small allowance absorbs rounding noise: at 90 degrees the cosine is about 6e-17, not 0,
    // and a side of 20 could otherwise become 21.
    int n = static_cast<int>(std::ceil(extent - 1e-6)) + 2;
    return n + ((n - uprightSide) & 1);
  };
  const int ow = side(w * std::abs(c) + h * std::abs(s), w), oh = side(w * std::abs(s) + h * std::abs(c), h);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) {
    if (in != upright) SDL_FreeSurface(in);
    return nullptr;
  }
  if (SDL_MUSTLOCK(in)) SDL_LockSurface(in);
  const auto* src = static_cast<const uint8_t*>(in->pixels);
  auto* dst = static_cast<uint8_t*>(out->pixels);
  // A texel weighted by its alpha (premultiplied), clear outside the picture.
  auto texel = [&](int x, int y, float* v) {
    if (x < 0 || y < 0 || x >= w || y >= h) {
      v[0] = v[1] = v[2] = v[3] = 0.0f;
      return;
    }
    const uint8_t* p = src + static_cast<size_t>(y) * in->pitch + static_cast<size_t>(x) * 4;
    float a = p[3] / 255.0f;
    v[0] = p[0] * a, v[1] = p[1] * a, v[2] = p[2] * a, v[3] = p[3];
  };
  const double icx = w / 2.0, icy = h / 2.0, ocx = ow / 2.0, ocy = oh / 2.0;
  for (int y = 0; y < oh; ++y) {
    uint8_t* row = dst + static_cast<size_t>(y) * out->pitch;
    for (int x = 0; x < ow; ++x) {
      // Back from the screen (y down, turned counter-clockwise) into the upright picture.
      double px = x + 0.5 - ocx, py = y + 0.5 - ocy;
      // Pixel centres sit at half coordinates, hence the + 0.5 and - 0.5. Unturned, 40 pixels in a
      // box of 42: x = 1 gives -19.5 + 20 - 0.5 = 0, exactly the first texel.
      double sx = px * c - py * s + icx - 0.5, sy = px * s + py * c + icy - 0.5;
      int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      float fx = static_cast<float>(sx - x0), fy = static_cast<float>(sy - y0);
      uint8_t* o = row + static_cast<size_t>(x) * 4;
      // At -1 or w - 1 one neighbour is still inside, so the edge fades into clear; beyond that
      // nothing contributes.
      if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) {
        o[0] = o[1] = o[2] = o[3] = 0;
        continue;
      }
      float t00[4], t10[4], t01[4], t11[4], v[4];
      texel(x0, y0, t00), texel(x0 + 1, y0, t10), texel(x0, y0 + 1, t01), texel(x0 + 1, y0 + 1, t11);
      for (int k = 0; k < 4; ++k)
        v[k] = (t00[k] * (1 - fx) + t10[k] * fx) * (1 - fy) + (t01[k] * (1 - fx) + t11[k] * fx) * fy;
      float a = v[3] / 255.0f;
      // Divides the alpha weight out again. Halfway between opaque red and clear, red and alpha
      // are both 127.5, so red returns to 255 and only alpha is halved.
      for (int k = 0; k < 3; ++k)
        o[k] = a > 0.0f ? static_cast<uint8_t>(std::clamp(std::lround(v[k] / a), 0L, 255L)) : 0;
      o[3] = static_cast<uint8_t>(std::clamp(std::lround(v[3]), 0L, 255L));
    }
  }
  if (SDL_MUSTLOCK(in)) SDL_UnlockSurface(in);
  if (in != upright) SDL_FreeSurface(in);
  return out;
}

TurnedSprites::~TurnedSprites() {
  for (auto& [key, t] : turned_) SDL_DestroyTexture(t.texture.sdl);
  for (auto& [key, source] : sources_) SDL_FreeSurface(source.upright);
}

// The cache owns the returned texture. Map entries do not move, so the pointer holds until
// EndFrame drops the entry.
const Texture* TurnedSprites::Get(const std::string& path, int width, int height, float degrees) {
  int step = TurnStep(degrees, kSteps);
  auto key = std::make_tuple(path, width, height, step);
  if (auto it = turned_.find(key); it != turned_.end()) {
    // The upright source is not stamped here, so it may be dropped while its turned rasters are
    // still drawn; a new step then fetches it again.
    it->second.lastUsed = frame_;
    return &it->second.texture;
  }
  Source& source = sources_[Size{path, width, height}];
  source.lastUsed = frame_;
  // A failure is remembered for all angles of this size. Asking again renews the stamp, so there
  // is no retry until the entry has gone unused long enough to be dropped.
  if (source.failed) return nullptr;
  if (!source.upright) source.upright = textures_.Upright(path, width, height);
  if (!source.upright) {
    source.failed = true;  // the picture cache has said why
    return nullptr;
  }
  // Turned by the rounded angle, not the requested one, because every request within the step
  // shares this raster: step 32 is 90 degrees.
  SDL_Surface* surface = TurnSmoothly(source.upright, static_cast<float>(step) * 360.0f / kSteps);
  Turned turned;
  turned.lastUsed = frame_;
  if (surface) {
    StudyRows(surface, turned.texture);
    turned.texture.sdl = SDL_CreateTextureFromSurface(renderer_, surface);
    turned.texture.width = surface->w;
    turned.texture.height = surface->h;
    SDL_FreeSurface(surface);
  }
  if (!turned.texture.sdl) {
    Log::Error(Concat("Cannot turn the picture ", path, ": ", SDL_GetError()));
    source.failed = true;
    return nullptr;
  }
  SDL_SetTextureBlendMode(turned.texture.sdl, SDL_BLENDMODE_BLEND);
  // Copied pixel for pixel: the nearest texel is the exact one.
  SDL_SetTextureScaleMode(turned.texture.sdl, SDL_ScaleModeNearest);
  ++made_;
  return &turned_.emplace(key, std::move(turned)).first->second.texture;
}

void TurnedSprites::EndFrame() {
  ++frame_;
  // Sweeping only every 60th frame lets an entry outlive kKeepUnusedFrames by up to 60 frames.
  if (frame_ % 60 != 0) return;
  std::erase_if(turned_, [&](auto& entry) {
    if (frame_ - entry.second.lastUsed <= kKeepUnusedFrames) return false;
    SDL_DestroyTexture(entry.second.texture.sdl);
    return true;
  });
  std::erase_if(sources_, [&](auto& entry) {
    if (frame_ - entry.second.lastUsed <= kKeepUnusedFrames) return false;
    // Null for a failed source, which SDL_FreeSurface accepts.
    SDL_FreeSurface(entry.second.upright);
    return true;
  });
}

}  // namespace lh::sdl
