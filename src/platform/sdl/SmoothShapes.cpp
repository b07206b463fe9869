#include "platform/sdl/SmoothShapes.h"

#include <algorithm>
#include <cmath>

namespace lh::sdl {
namespace {

constexpr float kTurn = 6.28318530718f;

void Quad(std::vector<SDL_Vertex>& out, const SDL_Vertex& a0, const SDL_Vertex& a1, const SDL_Vertex& b1,
          const SDL_Vertex& b0) {
  out.insert(out.end(), {a0, a1, b1, a0, b1, b0});
}

// Steps along a circle of this radius fine enough that the chords stay within a twentieth of a
// pixel of it.
int StepsFor(float radians, float radius) {
  float step = std::min(0.25f, std::sqrt(0.4f / std::max(radius, 0.5f)));
  return std::max(1, static_cast<int>(std::ceil(std::abs(radians) / step)));
}

// The direction at `angle` radians clockwise from twelve o'clock, on a screen whose y runs down.
SDL_FPoint Direction(float angle) { return {std::sin(angle), -std::cos(angle)}; }

}  // namespace

SDL_Vertex SmoothShapes::At(const PathPoint& p, float offset, SDL_Color c) {
  return SDL_Vertex{{p.x + p.nx * offset, p.y + p.ny * offset}, c, {0.0f, 0.0f}};
}

// A stroke thinner than the fading pixel is drawn one pixel wide, as faint as it is thin.
SmoothShapes::Band SmoothShapes::BandOf(float width, SDL_Color color) {
  Band band{width * 0.5f, color, color};
  band.clear.a = 0;
  if (band.half < 0.5f) {
    band.solid.a = static_cast<Uint8>(std::lround(color.a * std::max(0.0f, width)));
    band.half = 0.5f;
  }
  return band;
}

// The stroke along the path: a strip at full colour with a fading strip on either side.
void SmoothShapes::AddStroke(bool closed, const Band& band) {
  const std::vector<PathPoint>& path = path_;
  std::vector<SDL_Vertex>& out = vertices_;
  if (path.size() < 2) return;
  const float offsets[4] = {band.half + 0.5f, band.half - 0.5f, -(band.half - 0.5f), -(band.half + 0.5f)};
  const SDL_Color colors[4] = {band.clear, band.solid, band.solid, band.clear};
  size_t n = path.size(), segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const PathPoint& a = path[i];
    const PathPoint& b = path[(i + 1) % n];
    // The strips' first halves, then their second halves: SDL's software renderer takes two
    // triangles in a row that make an upright rectangle for a rectangle, and fills that to
    // whole pixels, a pixel short of the triangles beside it.
    for (int half = 0; half < 2; ++half)
      for (int k = 0; k < 3; ++k) {
        if (offsets[k] <= offsets[k + 1]) continue;  // a middle strip of no width
        SDL_Vertex a0 = At(a, offsets[k], colors[k]), a1 = At(a, offsets[k + 1], colors[k + 1]);
        SDL_Vertex b0 = At(b, offsets[k], colors[k]), b1 = At(b, offsets[k + 1], colors[k + 1]);
        if (half == 0)
          out.insert(out.end(), {a0, a1, b1});
        else
          out.insert(out.end(), {a0, b1, b0});
      }
  }
}

// A round end of a stroke: the half disc beyond `end`, on the side `tangent` points to.
void SmoothShapes::AddCap(const PathPoint& end, SDL_FPoint tangent, const Band& band) {
  std::vector<SDL_Vertex>& out = vertices_;
  float inner = band.half - 0.5f, outer = band.half + 0.5f;
  int steps = StepsFor(kTurn * 0.5f, outer);
  auto point = [&](int i, float radius, SDL_Color c) {
    float phi = kTurn * 0.5f * static_cast<float>(i) / static_cast<float>(steps);
    float dx = end.nx * std::cos(phi) + tangent.x * std::sin(phi);
    float dy = end.ny * std::cos(phi) + tangent.y * std::sin(phi);
    return SDL_Vertex{{end.x + dx * radius, end.y + dy * radius}, c, {0.0f, 0.0f}};
  };
  // The solid half disc fans out from one end of its straight side, so that side is a single
  // edge, the very one the stroke ends with: a vertex in the middle of it would leave pinholes.
  SDL_Vertex corner = point(0, inner, band.solid);
  for (int i = 0; i < steps; ++i) {
    if (inner > 0.0f && i > 0)
      out.insert(out.end(), {corner, point(i, inner, band.solid), point(i + 1, inner, band.solid)});
    Quad(out, point(i, outer, band.clear), point(i, inner, band.solid), point(i + 1, inner, band.solid),
         point(i + 1, outer, band.clear));
  }
}

void SmoothShapes::AddRoundedFrame(const SDL_FRect& rect, float radius, float width, SDL_Color color) {
  if (rect.w <= 0.0f || rect.h <= 0.0f || width <= 0.0f || color.a == 0) return;
  // No tighter than the stroke's own half width, so its inner edge never folds over itself.
  float r = std::min(std::max(radius, width * 0.5f + 0.5f), std::min(rect.w, rect.h) * 0.5f);
  float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.w, y1 = rect.y + rect.h;
  // Clockwise from the top right corner; each corner is a quarter of a circle, the straight
  // sides run between them.
  struct Corner {
    float cx, cy, from;
  };
  const Corner corners[4] = {{x1 - r, y0 + r, 0.0f},
                             {x1 - r, y1 - r, kTurn * 0.25f},
                             {x0 + r, y1 - r, kTurn * 0.5f},
                             {x0 + r, y0 + r, kTurn * 0.75f}};
  std::vector<PathPoint>& path = path_;
  path.clear();
  for (const Corner& c : corners) {
    int steps = StepsFor(kTurn * 0.25f, r + width * 0.5f);
    for (int i = 0; i <= steps; ++i) {
      SDL_FPoint d = Direction(c.from + kTurn * 0.25f * static_cast<float>(i) / static_cast<float>(steps));
      path.push_back({c.cx + d.x * r, c.cy + d.y * r, d.x, d.y});
    }
  }
  AddStroke(true, BandOf(width, color));
}

void SmoothShapes::AddArc(SDL_FPoint centre, float radius, float width, float from, float to, SDL_Color color) {
  if (!(to > from) || radius <= 0.0f || width <= 0.0f || color.a == 0) return;
  bool whole = to - from >= kTurn - 1e-4f;
  float span = whole ? kTurn : to - from;
  int steps = StepsFor(span, radius + width * 0.5f);
  std::vector<PathPoint>& path = path_;
  path.clear();
  for (int i = 0; i < (whole ? steps : steps + 1); ++i) {
    SDL_FPoint d = Direction(from + span * static_cast<float>(i) / static_cast<float>(steps));
    path.push_back({centre.x + d.x * radius, centre.y + d.y * radius, d.x, d.y});
  }
  Band band = BandOf(width, color);
  AddStroke(whole, band);
  if (whole) return;
  // Clockwise on screen, a point at angle a moves along (cos a, sin a).
  AddCap(path.back(), {std::cos(to), std::sin(to)}, band);
  AddCap(path.front(), {-std::cos(from), -std::sin(from)}, band);
}

void SmoothShapes::Draw(SDL_Renderer* renderer) {
  if (vertices_.empty()) return;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
  vertices_.clear();
}

}  // namespace lh::sdl
