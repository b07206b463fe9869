// The desktop's fixed time step: the game always steps 1/60 s at a time, as many steps as the
// real time since the last frame holds, so the simulation is the same whatever the display's
// rate. A slow frame runs at most kMaxSteps and drops the rest of its time: after a stall
// the game goes on from where it was instead of racing to catch up.
//
// Under load, a frame runs no more steps than one frame's time can pay for at what steps cost
// now (told by Stepped): where steps cost more than the real time they stand for, every frame
// runs one, so the game slows evenly and keeps drawing, instead of running five steps a frame
// and falling further behind with each. The steps themselves never change: only how many run
// before a frame is drawn.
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
  // The frame's steps took `seconds` of real time (all `steps` of them).
  void Stepped(int steps, double seconds);
  // The most steps a frame runs now: kMaxSteps, or fewer while steps are dear.
  int Affordable() const;
  // The real time not yet stepped, under one step.
  double Pending() const { return pending_; }

 private:
  bool started_ = false;
  double last_ = 0.0;
  double pending_ = 0.0;
  // What one step cost in the last two frames that stepped (0: not known). The cheaper of
  // the two is taken: one slow step (a level loading, a file written) is no overload.
  double cost_[2] = {0.0, 0.0};
};

}  // namespace lh::app
