// The desktop's fixed step, driven by a clock the test sets by hand.
#include "app/FixedStep.h"

#include <gtest/gtest.h>

namespace lh::app {
namespace {

constexpr double kStep = FixedStep::kStep;

// Steps over `frames` display frames of `frame` seconds each, after the first one.
int StepsOver(FixedStep& fixed, double& now, int frames, double frame) {
  int steps = 0;
  for (int i = 0; i < frames; ++i) steps += fixed.Advance(now += frame);
  return steps;
}

TEST(AppFixedStep, TheFirstFrameStepsOnceWhateverTheClockSays) {
  FixedStep fixed;
  EXPECT_EQ(fixed.Advance(12345.0), 1);
  EXPECT_EQ(fixed.Advance(12345.0), 0);  // no time passed since
}

TEST(AppFixedStep, ASecondOfRealTimeIsSixtyStepsAtAnyDisplayRate) {
  for (double hz : {30.0, 59.94, 60.0, 75.0, 144.0, 240.0}) {
    FixedStep fixed;
    double now = 100.0;
    fixed.Advance(now);
    int frames = static_cast<int>(hz * 10.0 + 0.5);
    int steps = StepsOver(fixed, now, frames, 1.0 / hz);
    // Ten seconds: 600 steps, give or take the part of a step still pending.
    EXPECT_NEAR(steps, 600.0 * (frames / hz) / 10.0, 1.0) << hz << " Hz";
  }
  FixedStep fixed;
  double now = 0.0;
  fixed.Advance(now);
  EXPECT_EQ(StepsOver(fixed, now, 60, kStep), 60);  // exactly one a frame, none skipped
}

TEST(AppFixedStep, FastFramesAccumulateUntilAStepIsDue) {
  FixedStep fixed;
  double now = 0.0;
  fixed.Advance(now);
  // 240 Hz: a step every fourth frame, the time in between kept.
  std::vector<int> steps;
  for (int i = 0; i < 8; ++i) steps.push_back(fixed.Advance(now += kStep / 4));
  EXPECT_EQ(steps, (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(fixed.Advance(now += kStep * 0.6), 0);
  EXPECT_NEAR(fixed.Pending(), kStep * 0.6, 1e-9);
  EXPECT_EQ(fixed.Advance(now += kStep * 0.6), 1);
  EXPECT_NEAR(fixed.Pending(), kStep * 0.2, 1e-9);
}

TEST(AppFixedStep, ASlowFrameRunsAFewStepsAndDropsTheRest) {
  FixedStep fixed;
  double now = 0.0;
  fixed.Advance(now);
  EXPECT_EQ(fixed.Advance(now += 3 * kStep), 3);               // a little late: caught up
  EXPECT_EQ(fixed.Advance(now += 2.0), FixedStep::kMaxSteps);  // a stall of two seconds
  EXPECT_EQ(fixed.Pending(), 0.0);
  EXPECT_EQ(fixed.Advance(now += kStep), 1);  // and the game goes on at its pace, no race
  EXPECT_EQ(fixed.Advance(now += kStep), 1);
}

TEST(AppFixedStep, AClockThatGoesBackStepsNothing) {
  FixedStep fixed;
  double now = 10.0;
  fixed.Advance(now);
  EXPECT_EQ(fixed.Advance(now - 1.0), 0);
  EXPECT_EQ(fixed.Advance(now - 1.0 + kStep), 1);  // counted on from where it went back
}

}  // namespace
}  // namespace lh::app
