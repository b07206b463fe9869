// The desktop's fixed step, driven by a clock the test sets by hand.
#include "app/FixedStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// A window's frames on a fake clock: each frame's steps cost `step` seconds apiece and its
// drawing `draw`, then the frame starts again at once (a frame that late never sleeps).
struct Played {
  std::vector<int> steps;  // per frame
  double stepped = 0.0;    // game time stepped, s
  double real = 0.0;       // real time gone, s
};
Played Play(int frames, double step, double draw) {
  FixedStep fixed;
  Played played;
  double now = 0.0;
  for (int i = 0; i < frames; ++i) {
    int due = fixed.Advance(now);
    fixed.Stepped(due, due * step);
    now += due * step + draw;
    played.steps.push_back(due);
    played.stepped += due * kStep;
  }
  played.real = now;
  return played;
}

TEST(AppFixedStep, StepsDearerThanRealTimeRunOneAFrameAndTheGameSlowsEvenly) {
  // 5,000 enemies: a step takes 20 ms, more than the 16.7 ms it stands for, and drawing 10 ms.
  Played played = Play(120, 0.020, 0.010);
  // Once two frames have told what a step costs, every frame runs one: a frame every 30 ms
  // (33 fps), the game at 0.56 of its speed, instead of five 20 ms steps a frame (9 fps).
  for (size_t i = 3; i < played.steps.size(); ++i) ASSERT_EQ(played.steps[i], 1) << "frame " << i;
  const double frames = played.steps.size() / played.real;
  EXPECT_GT(frames, 30.0);
  EXPECT_NEAR(played.stepped / played.real, kStep / 0.030, 0.02);
}

TEST(AppFixedStep, DearStepsThatFitAFrameStillKeepRealTime) {
  // 4 ms steps and 30 ms of drawing: up to four steps fit a frame's 16.7 ms, and two or three
  // a frame keep the game at its speed.
  Played played = Play(300, 0.004, 0.030);
  EXPECT_LE(*std::max_element(played.steps.begin(), played.steps.end()), 4);
  EXPECT_NEAR(played.stepped / played.real, 1.0, 0.02);
  // Cheap steps under a slow draw catch up as before: the game keeps real time at any rate.
  Played cheap = Play(300, 0.00002, 0.050);
  EXPECT_NEAR(cheap.stepped / cheap.real, 1.0, 0.02);
}

TEST(AppFixedStep, OneSlowStepIsNoOverload) {
  FixedStep fixed;
  double now = 0.0;
  fixed.Advance(now);
  fixed.Stepped(1, 0.0001);
  now += kStep;
  EXPECT_EQ(fixed.Advance(now), 1);
  fixed.Stepped(1, 0.3);  // a level loads in this step
  EXPECT_EQ(fixed.Affordable(), FixedStep::kMaxSteps);
  EXPECT_EQ(fixed.Advance(now += 0.3), FixedStep::kMaxSteps);  // the stall is caught up as ever
  fixed.Stepped(FixedStep::kMaxSteps, 0.0005);
  fixed.Stepped(1, 0.012);  // steps turn dear: a frame's time pays for one
  EXPECT_EQ(fixed.Affordable(), FixedStep::kMaxSteps);
  fixed.Stepped(1, 0.010);
  EXPECT_EQ(fixed.Affordable(), 1);
  fixed.Stepped(1, 0.0001);  // and cheap again
  fixed.Stepped(1, 0.0001);
  EXPECT_EQ(fixed.Affordable(), FixedStep::kMaxSteps);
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
