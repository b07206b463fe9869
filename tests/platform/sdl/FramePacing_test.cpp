// Frame pacing without a clock: how a wait for a deadline is split, and how the presents'
// durations tell whether vsync holds.
#include "platform/sdl/FramePacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using lh::sdl::NextWaitStep;
using lh::sdl::VsyncCheck;
using lh::sdl::WaitStep;
using Kind = WaitStep::Kind;

TEST(FramePacing, AWaitSleepsTheBulkNapsTheLastMillisecondAndYieldsAtTheEnd) {
  struct Case {
    double remaining;
    Kind kind;
    double seconds;
  };
  const Case cases[] = {
      {-0.004, Kind::Done, 0.0},           // a deadline already passed: no wait at all
      {0.0, Kind::Done, 0.0},
      {std::numeric_limits<double>::quiet_NaN(), Kind::Done, 0.0},
      {0.0166667, Kind::Sleep, 0.0156667},  // a whole frame: all but the last millisecond,
      {0.0023456, Kind::Sleep, 0.0013456},  // never rounded to whole milliseconds
      {0.0011001, Kind::Sleep, 0.0001001},
      {0.0010999, Kind::Sleep, 1e-4},       // inside the margin: short naps
      {0.0003, Kind::Sleep, 1e-4},
      {0.00025, Kind::Yield, 0.0},          // the very end: yields
      {0.00001, Kind::Yield, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    WaitStep step = NextWaitStep(c.remaining);
    EXPECT_EQ(step.kind, c.kind);
    EXPECT_NEAR(step.seconds, c.seconds, 1e-12);
  }
}

// Following the steps with a clock that each step moves by what it takes (a sleep wakes
// late by a fixed overshoot, a yield costs a few microseconds) ends within a yield of the
// deadline and never before it; a sleep's lateness shows only where it exceeds the
// yielding end's length.
TEST(FramePacing, FollowingTheStepsEndsJustAtTheDeadline) {
  for (double overshoot : {0.0, 5e-5, 2e-4}) {
    for (double wait : {1e-5, 5e-4, 1e-3, 0.004, 0.0166667, 0.1}) {
      SCOPED_TRACE(testing::Message() << "overshoot " << overshoot << ", wait " << wait);
      double now = 0.0;
      int steps = 0;
      for (WaitStep step = NextWaitStep(wait); step.kind != Kind::Done; step = NextWaitStep(wait - now)) {
        now += step.kind == Kind::Sleep ? step.seconds + overshoot : 3e-6;
        ASSERT_LT(++steps, 10000);
      }
      EXPECT_GE(now, wait);
      EXPECT_LT(now - wait, std::max(0.0, overshoot - (lh::sdl::kWaitYield - lh::sdl::kWaitNap)) + 1e-5);
    }
  }
}

struct VsyncCase {
  const char* what;
  double refresh;      // s
  double slow;         // s that every present takes at start-up
  double fast;         // s of a present that does not wait
  int waitingEvery;    // one present in this many waits most of a refresh; 0: none
  VsyncCheck::Verdict expected;
};

class VsyncVerdict : public ::testing::TestWithParam<VsyncCase> {};

TEST_P(VsyncVerdict, TheVerdictComesAfterTheSamples) {
  const VsyncCase& c = GetParam();
  VsyncCheck check(c.refresh);
  const double period = c.refresh > 0.0 ? c.refresh : 1.0 / 60.0;
  const int total = VsyncCheck::kSkipped + VsyncCheck::kSamples;
  for (int i = 1; i <= total; ++i) {
    EXPECT_EQ(check.Result(), VsyncCheck::Verdict::Unknown) << "present " << i;
    bool startUp = i <= VsyncCheck::kSkipped;
    bool waits = !startUp && c.waitingEvery > 0 && i % c.waitingEvery == 0;
    check.Presented(startUp ? c.slow : waits ? 0.8 * period : c.fast);
  }
  EXPECT_EQ(check.Result(), c.expected);
  // The verdict stays, whatever comes later.
  for (int i = 0; i < 200; ++i) check.Presented(c.expected == VsyncCheck::Verdict::Holds ? 0.0 : period);
  EXPECT_EQ(check.Result(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VsyncVerdict,
    ::testing::Values(
        // Xvfb: every present returns at once, even after slow start-up presents.
        VsyncCase{"xvfb", 1.0 / 60, 0.05, 0.0004, 0, VsyncCheck::Verdict::DoesNotHold},
        // A real display, the cap in step with it: most presents return at once, some wait.
        VsyncCase{"display", 1.0 / 60, 0.05, 0.0004, 4, VsyncCheck::Verdict::Holds},
        VsyncCase{"display_every_present_waits", 1.0 / 60, 0.0, 0.012, 1, VsyncCheck::Verdict::Holds},
        // Too few waits to be a display's: a hiccup of the system now and then.
        VsyncCase{"hiccups", 1.0 / 60, 0.05, 0.0004, 20, VsyncCheck::Verdict::DoesNotHold},
        // A display that gave no rate is taken as 60 Hz.
        VsyncCase{"unknown_rate", 0.0, 0.05, 0.0004, 2, VsyncCheck::Verdict::Holds}),
    [](const auto& test) { return std::string(test.param.what); });

}  // namespace
