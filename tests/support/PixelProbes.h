// Checking a picture at chosen pixels: each probe names a place whose content the test fixes
// and what the pixel there must be.
#pragma once

#include <span>

#include "platform/sdl/Picture.h"

namespace lhtest {

struct PixelProbe {
  const char* what;
  int x, y;  // pixels, y down
  bool (*ok)(lh::sdl::Picture::Pixel);
};

// Each probe's pixel passes its test; a failure names the probe, its place and the pixel found.
void ExpectPixels(const lh::sdl::Picture& picture, std::span<const PixelProbe> probes);

}  // namespace lhtest
