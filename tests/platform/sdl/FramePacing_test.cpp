// Frame pacing without a clock: how a wait for a deadline is split, and how the presents'
// durations tell whether vsync holds.
#include "platform/sdl/FramePacing.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

#include "platform/sdl/Desktop.h"

namespace {

using lh::sdl::NextWaitStep;
using lh::sdl::VsyncCheck;
using lh::sdl::WaitStep;
using Kind = WaitStep::Kind;

TEST(SdlFramePacing, AWaitSleepsTheBulkNapsTheLastMillisecondAndYieldsAtTheEnd) {
  struct Case {
    double remaining;
    Kind kind;
    double seconds;
  };
  const Case cases[] = {
      {-0.004, Kind::Done, 0.0},  // a deadline already passed: no wait at all
      {0.0, Kind::Done, 0.0},
      {std::numeric_limits<double>::quiet_NaN(), Kind::Done, 0.0},
      {0.0166667, Kind::Sleep, 0.0156667},  // a whole frame: all but the last millisecond,
      {0.0023456, Kind::Sleep, 0.0013456},  // never rounded to whole milliseconds
      {0.0011001, Kind::Sleep, 0.0001001},
      {0.0010999, Kind::Sleep, 1e-4},  // inside the margin: short naps
      {0.0003, Kind::Sleep, 1e-4},
      {0.00025, Kind::Yield, 0.0},  // the very end: yields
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
TEST(SdlFramePacing, FollowingTheStepsEndsJustAtTheDeadline) {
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

// A simulated second and a bit of frames paced by the cap: each frame starts at its deadline
// (or when the last present returned, if later), works for a while, then presents.
// The launch is the process's start, not the first time anyone asks: a fresh process that
// asks after 80 ms sees those 80 ms (to the system's 10 ms tick).
TEST(SdlFramePacing, TheLaunchIsWhenTheProcessStarted) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    double since = lh::sdl::Seconds() - lh::sdl::LaunchSeconds();
    _exit(::write(pipe[1], &since, sizeof since) == sizeof since ? 0 : 1);
  }
  ::close(pipe[1]);
  double since = -1.0;
  EXPECT_EQ(::read(pipe[0], &since, sizeof since), static_cast<ssize_t>(sizeof since));
  ::close(pipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_GE(since, 0.080 - 0.006);
  EXPECT_LT(since, 5.0);
}

struct VsyncCase {
  const char* what;
  bool vsync;               // presents return on the display's next refresh
  double refresh;           // s; 0: the display gave no rate (taken as 60 Hz)
  double work, jitter;      // s of work before each present, and how much more at most
  double cost, costJitter;  // s a present takes without vsync, and how much more at most
  int hiccupEvery;          // one present in this many takes 10 ms more; 0: none
  VsyncCheck::Verdict expected;
};

class SdlVsyncVerdict : public ::testing::TestWithParam<VsyncCase> {};

TEST_P(SdlVsyncVerdict, PresentsTellWhetherVsyncHolds) {
  const VsyncCase& c = GetParam();
  const double cap = 1.0 / 60.0, period = c.refresh > 0.0 ? c.refresh : 1.0 / 60.0;
  uint32_t seed = 12345;
  auto random = [&seed] {  // in [0, 1)
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0;
  };
  VsyncCheck check(c.refresh);
  const int total = VsyncCheck::kSkipped + VsyncCheck::kSamples;
  double returned = 0.0;
  for (int i = 1; i <= total; ++i) {
    EXPECT_EQ(check.Result(), VsyncCheck::Verdict::Unknown) << "present " << i;
    bool startUp = i <= VsyncCheck::kSkipped;
    double called = std::max(i * cap, returned) + (startUp ? 0.05 : c.work + c.jitter * random());
    if (c.vsync)
      returned = std::ceil(called / period) * period + 2e-5;
    else
      returned = called + c.cost + c.costJitter * random() + (c.hiccupEvery && i % c.hiccupEvery == 0 ? 0.01 : 0.0);
    check.Presented(called, returned);
  }
  EXPECT_EQ(check.Result(), c.expected);
  // The verdict stays, whatever comes later.
  for (int i = 0; i < 200; ++i) check.Presented(i * cap, i * cap + (c.vsync ? 0.0 : period));
  EXPECT_EQ(check.Result(), c.expected);
}

using Verdict = VsyncCheck::Verdict;
INSTANTIATE_TEST_SUITE_P(
    SdlCases, SdlVsyncVerdict,
    ::testing::Values(
        // Xvfb and the software renderer's copy: every present returns at once.
        VsyncCase{"xvfb", false, 1.0 / 60, 0.002, 0.001, 0.0003, 0.0002, 0, Verdict::DoesNotHold},
        // Mesa's llvmpipe draws in the present: long presents, as uneven as the work.
        VsyncCase{"llvmpipe", false, 1.0 / 60, 0.002, 0.002, 0.006, 0.005, 0, Verdict::DoesNotHold},
        // A system hiccup now and then is not a display.
        VsyncCase{"hiccups", false, 1.0 / 60, 0.002, 0.001, 0.0003, 0.0002, 20, Verdict::DoesNotHold},
        // Real displays: presents return on the refresh however uneven the frames.
        VsyncCase{"display_60", true, 1.0 / 60, 0.003, 0.004, 0, 0, 0, Verdict::Holds},
        VsyncCase{"display_59_94", true, 1.0 / 59.94, 0.003, 0.004, 0, 0, 0, Verdict::Holds},
        VsyncCase{"display_steady_work", true, 1.0 / 60, 0.003, 0.0, 0, 0, 0, Verdict::Holds},
        VsyncCase{"display_without_a_rate", true, 0.0, 0.003, 0.004, 0, 0, 0, Verdict::Holds}),
    [](const auto& test) { return std::string(test.param.what); });

}  // namespace
