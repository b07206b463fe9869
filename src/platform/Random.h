// Seedable random numbers (xoshiro128**): the same seed gives the same game on every machine.
#pragma once

#include <cstdint>

namespace lh {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);

  // Integer in [min, max): max is never drawn. Returns min when max <= min.
  int Range(int min, int max);
  // Float in [a, b], both ends included.
  float Range(float a, float b);
  // Float in [0, 1], both ends included.
  float Value();

  uint32_t NextU32();

 private:
  uint32_t s_[4];
};

}  // namespace lh
