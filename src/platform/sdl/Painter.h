// Draws a world onto an SDL renderer: the camera's view letterboxed to 16:9, sprites
// (tint, rotation, scale, scrolling texture offsets), particles, the animator's look, and
// the UI canvases scaled from 1920x1080 reference pixels.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/UiLayout.h"

struct SDL_Renderer;

namespace lh {
class World;
class SceneObject;
}  // namespace lh

namespace lh::sdl {

struct Viewport {
  int x = 0, y = 0, w = 1, h = 1;  // output pixels
};

// The view inside an output of that size: the largest 16:9 rectangle, centred (black bars
// fill the rest).
Viewport Letterbox(int outputWidth, int outputHeight);

class Painter {
 public:
  // `diskCache`: where rasterised pictures are kept between runs (none when empty).
  Painter(SDL_Renderer* renderer, std::string assetRoot, std::string diskCache = {});
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Draws one frame of the world and its UI (as laid out) into the renderer's output.
  void Draw(World& world, const UiLayout& layout);

  const Viewport& View() const { return viewport_; }
  // Output pixels to UI reference pixels (y up).
  glm::vec2 ToReference(glm::vec2 outputPixel) const;
  // What the last frame's repeating and quarter-turned pictures (the backdrop) cost: the
  // pixels copied without and with blending, those filled as flat colour, and whether the
  // view's background was filled.
  struct Stats {
    bool backgroundFilled = false;
    int64_t copiedOpaque = 0, copiedBlended = 0, filledFlat = 0;
  };
  const Stats& LastFrame() const;
  // Whether the backdrop's rows of one flat colour (a sky's gradient) are filled, colours
  // interpolated, rather than copied from the texture. On by default where SDL draws through
  // GL, where a textured pixel costs several flat ones on a software GL; SDL's own software
  // renderer copies rows faster than it fills.
  void FillFlatRows(bool on);
  // The control being pressed and the one under the pointer, for their looks.
  void SetPointerState(const SceneObject* hovered, const SceneObject* pressed);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Viewport viewport_;
};

}  // namespace lh::sdl
