/*
 * Gathers textured quads that share a texture and blend mode and draws them with one
 * SDL_RenderGeometry call. Both Add forms reduce their input to four corners, and Corners appends
 * them, flushing first when the texture or blend differs, which keeps quads in the order they were
 * added. The last group stays pending until Flush is called, and its texture must live until then.
 */
#include "platform/sdl/SpriteBatch.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "platform/sdl/Textures.h"

namespace lh::sdl {
namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

void SpriteBatch::Add(SDL_Renderer* renderer, const Texture* texture, SDL_BlendMode blend, SDL_FPoint centre, float w,
                      float h, float degrees, const Color& tint, bool flipX, bool flipY) {
  // Counter-clockwise with y up is counter-clockwise as seen; on screen y runs down.
  float radians = glm::radians(degrees), c = std::cos(radians), s = std::sin(radians);
  // Turns an offset from the centre, y down, by the angle. At 90 degrees the offset (1, 0) lands
  // at (0, -1), so the right edge ends up on top.
  auto at = [&](float x, float y) { return SDL_FPoint{centre.x + x * c + y * s, centre.y - x * s + y * c}; };
  const SDL_FPoint corners[4] = {at(-w * 0.5f, -h * 0.5f), at(w * 0.5f, -h * 0.5f), at(w * 0.5f, h * 0.5f),
                                 at(-w * 0.5f, h * 0.5f)};
  Corners(renderer, texture, blend, corners, tint, flipX, flipY);
}

void SpriteBatch::Add(SDL_Renderer* renderer, const Texture* texture, SDL_BlendMode blend, const SDL_FRect& r,
                      const Color& tint, bool flipX, bool flipY) {
  const SDL_FPoint corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  Corners(renderer, texture, blend, corners, tint, flipX, flipY);
}

// Corners in the order top left, top right, bottom right, bottom left of the picture.
void SpriteBatch::Corners(SDL_Renderer* renderer, const Texture* texture, SDL_BlendMode blend,
                          const SDL_FPoint corners[4], const Color& tint, bool flipX, bool flipY) {
  if (texture != texture_ || blend != blend_) Flush(renderer);
  texture_ = texture;
  blend_ = blend;
  SDL_Color colour{Byte(tint.r), Byte(tint.g), Byte(tint.b), Byte(tint.a)};
  // Flipping swaps the texture coordinates and leaves the corners where they are, so it happens
  // within the picture before any rotation.
  float u0 = flipX ? 1.0f : 0.0f, u1 = 1.0f - u0, v0 = flipY ? 1.0f : 0.0f, v1 = 1.0f - v0;
  const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  int base = static_cast<int>(vertices_.size());
  for (int i = 0; i < 4; ++i) vertices_.push_back({corners[i], colour, uv[i]});
  // Two triangles share the diagonal from corner 0 to corner 2. The second quad has base 4 and
  // adds 4, 5, 6, 4, 6, 7.
  for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void SpriteBatch::Flush(SDL_Renderer* renderer) {
  if (texture_ && !vertices_.empty()) {
    SDL_SetTextureColorMod(texture_->sdl, 255, 255, 255);  // the tint is in the corners
    SDL_SetTextureAlphaMod(texture_->sdl, 255);
    SDL_SetTextureBlendMode(texture_->sdl, blend_);
    SDL_RenderGeometry(renderer, texture_->sdl, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    ++calls_;
  }
  // Clearing the texture makes the next Add take the flush branch, which draws nothing because the
  // lists are empty. Quads added with a null texture are dropped here undrawn.
  texture_ = nullptr;
  vertices_.clear();
  indices_.clear();
}

}  // namespace lh::sdl
