#include "app/FixedStep.h"

#include <algorithm>
#include <cmath>

namespace lh::app {
namespace {
// Frame times add up in floating point: a display at exactly 60 Hz must step once a frame,
// not skip one now and then because the sum came out a hair short of a step.
constexpr double kSlack = 1e-6;
}  // namespace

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
  if (steps > kMaxSteps) {
    pending_ = 0.0;
    return kMaxSteps;
  }
  pending_ = std::max(0.0, pending_ - steps * kStep);
  return steps;
}

}  // namespace lh::app
