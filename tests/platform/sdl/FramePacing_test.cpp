// Frame pacing: the cap's sleep to a deadline, when the process was launched, and how the
// presents' durations tell whether vsync holds (without a clock).
#include "platform/sdl/FramePacing.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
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

using lh::sdl::VsyncCheck;

// The cap's wait is one sleep to its deadline: it never returns before the deadline, returns
// at once for one already passed, and puts the thread to sleep once a wait, where napping
// through the last millisecond and yielding through its end woke it ten times or more and
// spun on the processor. Counted in the thread's voluntary context switches, not in time.
TEST(SdlFramePacing, TheCapSleepsOnceToItsDeadline) {
  auto switches = [] {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
  };
  const double past = lh::sdl::Seconds() - 0.01;
  const long before = switches();
  lh::sdl::SleepUntil(past);
  lh::sdl::SleepUntil(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(switches() - before, 0) << "a deadline passed or broken is no wait";

  constexpr int kWaits = 20;
  const long start = switches();
  for (int i = 0; i < kWaits; ++i) {
    const double deadline = lh::sdl::Seconds() + 0.004;
    lh::sdl::SleepUntil(deadline);
    ASSERT_GE(lh::sdl::Seconds(), deadline) << "wait " << i;
  }
  // A sleep may be woken early once in a while by the system; never ten times a wait.
  EXPECT_LE(switches() - start, 2 * kWaits);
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
