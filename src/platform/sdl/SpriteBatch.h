// Pictures of one texture gathered into one SDL_RenderGeometry call: two triangles a picture,
// each corner with its own tint, so sprites of one kind cost one draw call however many there
// are. Only pictures drawn one after another can share a call, so the drawing order stays.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/Color.h"

namespace lh::sdl {

struct Texture;

class SpriteBatch {
 public:
  // A picture w x h output pixels about `centre`, turned `degrees` counter-clockwise as seen
  // (world angles, y up), tinted, and flipped in its own frame. A picture of another texture
  // or blend mode than the ones gathered sends those first.
  void Add(SDL_Renderer* renderer, const Texture* texture, SDL_BlendMode blend, SDL_FPoint centre, float w, float h,
           float degrees, const Color& tint, bool flipX = false, bool flipY = false);
  // The same, upright in the rectangle.
  void Add(SDL_Renderer* renderer, const Texture* texture, SDL_BlendMode blend, const SDL_FRect& rect,
           const Color& tint, bool flipX = false, bool flipY = false);
  // Draws what is gathered (if anything) and starts afresh.
  void Flush(SDL_Renderer* renderer);

  const std::vector<SDL_Vertex>& Vertices() const { return vertices_; }
  const std::vector<int>& Indices() const { return indices_; }
  int Calls() const { return calls_; }  // geometry calls made so far

 private:
  void Corners(SDL_Renderer* renderer, const Texture* texture, SDL_BlendMode blend, const SDL_FPoint corners[4],
               const Color& tint, bool flipX, bool flipY);
  const Texture* texture_ = nullptr;
  SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  int calls_ = 0;
};

}  // namespace lh::sdl
