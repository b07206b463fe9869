// Wrapping of a running value into one period, shared by the two background scrollers.
#pragma once

#include <cmath>

namespace scenery {

// t wrapped into [0, length): t - floor(t / length) * length. Negative t wraps as well, so a
// scroll running backwards still lands inside one period. `length` must be greater than 0.
inline float Repeat(float t, float length) {
  float r = t - std::floor(t / length) * length;
  // Rounding can land a hair below 0 or on `length` itself; keep the result inside.
  if (r < 0.0f || r >= length) r = 0.0f;
  return r;
}

}  // namespace scenery
