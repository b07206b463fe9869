// The desktop's fixed time step: the game always steps 1/60 s at a time, as many steps as the
// real time since the last frame holds, so the simulation is the same whatever the display's
// rate. A slow frame runs at most kMaxSteps and drops the rest of its time: after a stall
// the game goes on from where it was instead of racing to catch up.
#pragma once

namespace lh::app {

class FixedStep {
 public:
  static constexpr double kStep = 1.0 / 60.0;
  static constexpr float kStepSeconds = 1.0f / 60.0f;  // as the world takes it
  static constexpr int kMaxSteps = 5;

  // The number of steps due in a frame that starts at `now` (seconds on any monotonic clock).
  // The first frame steps once and starts the clock.
  int Advance(double now);
  // The real time not yet stepped, under one step.
  double Pending() const { return pending_; }

 private:
  bool started_ = false;
  double last_ = 0.0;
  double pending_ = 0.0;
};

}  // namespace lh::app
