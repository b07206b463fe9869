#include "app/FixedStep.h"

#include <algorithm>
#include <cmath>

namespace lh::app {
namespace {
// Frame times add up in floating point: a display at exactly 60 Hz must step once a frame,
// not skip one now and then because the sum came out a hair short of a step.
constexpr double kSlack = 1e-6;
}  // namespace

int FixedStep::Affordable() const {
  const double cost = std::min(cost_[0], cost_[1]);
  if (!(cost > 0.0)) return kMaxSteps;
  // The steps of a frame may take at most a frame's time (one step's worth of real time).
  const double fit = std::floor(kStep / cost);
  return fit >= kMaxSteps ? kMaxSteps : std::max(1, static_cast<int>(fit));
}

int FixedStep::Advance(double now) {
  if (!started_) {
    started_ = true;
    last_ = now;
    return 1;
  }
  double real = now - last_;
  last_ = now;
  if (!(real > 0.0)) return 0;  // a clock that stood still or went back steps nothing
  pending_ += real;
  int steps = static_cast<int>(std::floor((pending_ + kSlack) / kStep));
  if (const int most = Affordable(); steps > most) {
    pending_ = 0.0;  // the time these steps cannot pay for is dropped, never owed to later frames
    return most;
  }
  pending_ = std::max(0.0, pending_ - steps * kStep);
  return steps;
}

void FixedStep::Stepped(int steps, double seconds) {
  if (steps <= 0 || !(seconds >= 0.0)) return;
  cost_[0] = cost_[1];
  cost_[1] = seconds / steps;
}

}  // namespace lh::app
