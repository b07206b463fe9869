// Game time: the frame time step and the running clock. Advanced only by World::Step, so
// tests drive it by hand and a paused world sees no time pass.
#pragma once

#include <cstdint>

namespace lh {

class Time {
 public:
  // Seconds of game time since the previous frame: the frame's real step times the time scale.
  float Delta() const { return delta_; }
  // The frame's real step, whatever the time scale (for effects that run on the player's clock).
  float RealDelta() const { return realDelta_; }
  // How fast game time runs against real time: 1 normal, below 1 slow motion, 0 frozen.
  float Scale() const { return scale_; }
  // Seconds of game time since the world began (single precision, as game code reads it).
  float Clock() const { return static_cast<float>(clock_); }
  // The same clock in double precision (routine and destroy timers use it).
  double ClockPrecise() const { return clock_; }
  // Frames stepped so far; the first frame is 1.
  uint64_t Frame() const { return frame_; }

 private:
  friend class World;
  void Advance(float realDt) {
    realDelta_ = realDt;
    delta_ = realDt * scale_;
    clock_ += delta_;
    ++frame_;
  }

  float delta_ = 0.0f;
  float realDelta_ = 0.0f;
  float scale_ = 1.0f;
  double clock_ = 0.0;
  uint64_t frame_ = 0;
};

}  // namespace lh
