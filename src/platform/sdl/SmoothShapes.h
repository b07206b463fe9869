// Outlines drawn as triangles with soft edges: every edge fades out across one output pixel, so
// curves look smooth on every renderer (SDL draws geometry without antialiasing). The shapes
// are only vertices, appended to a list the caller draws in one geometry call, untextured and
// blended.
#pragma once

#include <SDL.h>

#include <vector>

namespace lh::sdl {

// A frame `width` pixels thick around the rectangle with round corners whose middle line is
// `rect` with corners of `radius` (the middle line's; 0 and below: square ones).
void AddRoundedFrame(std::vector<SDL_Vertex>& out, const SDL_FRect& rect, float radius, float width,
                     SDL_Color color);

// A stroke `width` pixels thick along a circle of `radius` (its middle line) about `centre`,
// from `from` to `to` radians clockwise from twelve o'clock on screen, with round ends; a whole
// turn or more is a closed ring.
void AddArc(std::vector<SDL_Vertex>& out, SDL_FPoint centre, float radius, float width, float from, float to,
            SDL_Color color);

}  // namespace lh::sdl
