#include "platform/sdl/FramePacing.h"

namespace lh::sdl {

WaitStep NextWaitStep(double remaining) {
  if (!(remaining > 0.0)) return {};  // also NaN: never wait on a broken deadline
  // The bulk sleep is never shorter than a nap: a clock that wakes exactly on time would
  // otherwise creep up on the margin in ever smaller sleeps.
  if (remaining > kWaitSpinMargin + kWaitNap) return {WaitStep::Kind::Sleep, remaining - kWaitSpinMargin};
  if (remaining > kWaitYield) return {WaitStep::Kind::Sleep, kWaitNap};
  return {WaitStep::Kind::Yield, 0.0};
}

VsyncCheck::VsyncCheck(double refreshSeconds) : refresh_(refreshSeconds > 0.0 ? refreshSeconds : 1.0 / 60.0) {}

void VsyncCheck::Presented(double seconds) {
  if (verdict_ != Verdict::Unknown) return;
  ++seen_;
  if (seen_ <= kSkipped) return;
  // A quarter of a refresh is far more than copying a frame out takes, and far less than
  // the wait of a present queued behind the display.
  if (seconds >= 0.25 * refresh_) ++waited_;
  if (seen_ < kSkipped + kSamples) return;
  // With the cap sleeping in step with the display, a present waits only when the frame
  // drifts against the refresh, so an eighth of the presents waiting is already vsync.
  verdict_ = waited_ * 8 >= kSamples ? Verdict::Holds : Verdict::DoesNotHold;
}

}  // namespace lh::sdl
