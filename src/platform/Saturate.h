// Adding to a 32-bit counter without wrapping: money, scores and saved values that keep
// growing stop at the largest int (or the smallest, going down) instead of turning negative.
#pragma once

#include <cstdint>
#include <limits>

namespace lh {

// a + b, held to the int32 range. Any int64 b is safe: the limits are compared before adding.
constexpr int32_t SaturatingAdd(int32_t a, int64_t b) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  if (b >= kMax - a) return static_cast<int32_t>(kMax);
  if (b <= kMin - a) return static_cast<int32_t>(kMin);
  return static_cast<int32_t>(a + b);
}

}  // namespace lh
