#include "platform/sdl/FramePacing.h"

#include <algorithm>

namespace lh::sdl {

VsyncCheck::VsyncCheck(double refreshSeconds) : refresh_(refreshSeconds > 0.0 ? refreshSeconds : 1.0 / 60.0) {}

void VsyncCheck::Spread::Add(double at, bool first) {
  if (!first) {
    // Welford's running mean and sum of squares of the intervals.
    double interval = at - last;
    ++count;
    double delta = interval - mean;
    mean += delta / count;
    m2 += delta * (interval - mean);
  }
  last = at;
}

void VsyncCheck::Presented(double calledAt, double returnedAt) {
  if (verdict_ != Verdict::Unknown) return;
  ++seen_;
  if (seen_ <= kSkipped) return;
  const bool first = seen_ == kSkipped + 1;
  called_.Add(calledAt, first);
  returned_.Add(returnedAt, first);
  // A quarter of a refresh is far more than copying a frame out takes, and far less than
  // the wait of a present queued behind the display.
  if (returnedAt - calledAt >= 0.25 * refresh_) ++waited_;
  if (seen_ < kSkipped + kSamples) return;
  // With the cap sleeping in step with the display, a present waits only when the frame
  // drifts against the refresh, so an eighth of the presents waiting is already vsync. The
  // returns' intervals must be at most half as spread as the calls' (a quarter in variance),
  // or steady to a tenth of a millisecond anyway.
  const bool waits = waited_ * 8 >= kSamples;
  const bool steadied = returned_.Variance() <= std::max(called_.Variance() / 4.0, 1e-8);
  verdict_ = waits && steadied ? Verdict::Holds : Verdict::DoesNotHold;
}

}  // namespace lh::sdl
