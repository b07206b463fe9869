// Outlines drawn as triangles with soft edges: every edge fades out across one output pixel, so
// curves look smooth on every renderer (SDL draws geometry without antialiasing). Shapes are
// gathered as vertices and drawn in one untextured, blended geometry call. The buffers are kept
// from one frame to the next, so drawing the same shapes again allocates nothing.
#pragma once

#include <SDL.h>

#include <vector>

namespace lh::sdl {

class SmoothShapes {
 public:
  // A frame `width` pixels thick whose middle line is `rect` with round corners of `radius` (at
  // least half the width, at most half the rectangle's shorter side).
  void AddRoundedFrame(const SDL_FRect& rect, float radius, float width, SDL_Color color);
  // A stroke `width` pixels thick along a circle of `radius` (its middle line) about `centre`,
  // from `from` to `to` radians clockwise from twelve o'clock on screen, with round ends; a whole
  // turn or more is a closed ring.
  void AddArc(SDL_FPoint centre, float radius, float width, float from, float to, SDL_Color color);
  // Draws what was added (blended) and clears it.
  void Draw(SDL_Renderer* renderer);

 private:
  // A point of a shape's middle line, and the unit direction across it (outwards) there.
  struct PathPoint {
    float x, y, nx, ny;
  };
  // The colours of a stroke: `solid` inside, fading to clear across the pixel at each edge.
  struct Band {
    float half;  // from the middle line to the middle of the fading pixel
    SDL_Color solid, clear;
  };
  static Band BandOf(float width, SDL_Color color);
  // The point `offset` pixels across the middle line from `p`.
  static SDL_Vertex At(const PathPoint& p, float offset, SDL_Color c);
  void AddStroke(bool closed, const Band& band);
  void AddCap(const PathPoint& end, SDL_FPoint tangent, const Band& band);

  std::vector<PathPoint> path_;
  std::vector<SDL_Vertex> vertices_;
};

}  // namespace lh::sdl
