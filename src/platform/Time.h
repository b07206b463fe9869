// Game time: the frame time step and the running clock. Advanced only by World::Step, so
// tests drive it by hand and a paused world sees no time pass.
#pragma once

#include <cstdint>

namespace lh {

class Time {
 public:
  // Seconds since the previous frame.
  float Delta() const { return delta_; }
  // Seconds of game time since the world began (single precision, as game code reads it).
  float Clock() const { return static_cast<float>(clock_); }
  // The same clock in double precision (routine and destroy timers use it).
  double ClockPrecise() const { return clock_; }
  // Frames stepped so far; the first frame is 1.
  uint64_t Frame() const { return frame_; }

 private:
  friend class World;
  void Advance(float dt) {
    delta_ = dt;
    clock_ += dt;
    ++frame_;
  }

  float delta_ = 0.0f;
  double clock_ = 0.0;
  uint64_t frame_ = 0;
};

}  // namespace lh
