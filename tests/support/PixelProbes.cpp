/*
 * Checks probes with a non-fatal expectation, so one run reports every pixel that fails, with its
 * place and the colour found.
 */
#include "support/PixelProbes.h"

#include <gtest/gtest.h>

namespace lhtest {

void ExpectPixels(const lh::sdl::Picture& picture, std::span<const PixelProbe> probes) {
  for (const PixelProbe& p : probes) {
    auto pixel = picture.At(p.x, p.y);
    EXPECT_TRUE(p.ok(pixel)) << p.what << " at (" << p.x << ", " << p.y << ") is " << pixel.r << "," << pixel.g << ","
                             << pixel.b;
  }
}

}  // namespace lhtest
