// The lane keeper's sums: when a hazard on a straight line shuts which lane at the hero's
// column, whether a hero with its moves can keep to open lanes through a set of shut spans,
// and how soon the pair spawner could bring an enemy that is not out yet.
#include <gtest/gtest.h>

#include <cmath>

#include "spawning/LanePlan.h"

namespace lhtest {
namespace {

using lanes::Column;
using lanes::Mover;
using lanes::Span;

Column Storm(bool drop = true) {
  Column c;
  c.x = -6.5f;
  c.heroHalf = 0.42f;
  c.lanes = {-1.03f, 0.07f, 1.17f};
  c.drop = drop;
  c.reachPad = 0.0f;
  return c;
}

TEST(SpawningLaneSpans, AHazardShutsTheLanesItPassesThroughAtTheColumnOnly) {
  Column c = Storm();
  std::vector<Span> spans;
  // A pair enemy in lane 2, 10 to the right at 5 a second: there from 1.84 to 2.16 s.
  lanes::AddSpans(c, Mover{{3.5f, 0.07f}, {-5.0f, 0.0f}, {0.38f, 0.38f}}, 8.0f, spans);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].lane, 1);
  EXPECT_NEAR(spans[0].from, (10.0f - 0.8f) / 5.0f, 1e-4f);
  EXPECT_NEAR(spans[0].to, (10.0f + 0.8f) / 5.0f, 1e-4f);
  // Beyond the horizon: nothing.
  spans.clear();
  lanes::AddSpans(c, Mover{{3.5f, 0.07f}, {-5.0f, 0.0f}, {0.38f, 0.38f}}, 1.0f, spans);
  EXPECT_TRUE(spans.empty());
  // Going away, or standing to the right: nothing.
  lanes::AddSpans(c, Mover{{3.5f, 0.07f}, {5.0f, 0.0f}, {0.38f, 0.38f}}, 8.0f, spans);
  lanes::AddSpans(c, Mover{{3.5f, 0.07f}, {0.0f, 0.0f}, {0.38f, 0.38f}}, 8.0f, spans);
  EXPECT_TRUE(spans.empty());
  // A meteor falling on a slant through the column touches the middle lane only.
  lanes::AddSpans(c, Mover{{6.325f, 5.2f}, {-6.0f, -2.4f}, {0.28f, 0.28f}}, 8.0f, spans);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].lane, 1);
  // Standing in the column between two lanes, a big one shuts both from now on.
  spans.clear();
  lanes::AddSpans(c, Mover{{-6.5f, -0.48f}, {0.0f, 0.0f}, {0.4f, 0.4f}}, 3.0f, spans);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].lane, 0);
  EXPECT_EQ(spans[1].lane, 1);
  EXPECT_FLOAT_EQ(spans[0].from, 0.0f);
  EXPECT_FLOAT_EQ(spans[0].to, 3.0f);
  EXPECT_FLOAT_EQ(lanes::FirstTouch(spans), 0.0f);
  EXPECT_FLOAT_EQ(lanes::LastTouch(spans), 3.0f);
  EXPECT_LT(lanes::FirstTouch({}), 0.0f);
}

struct PassCase {
  const char* name;
  std::vector<Span> spans;
  int start;
  bool drop;
  bool passable;
};

class SpawningLanePassable : public ::testing::TestWithParam<PassCase> {};

TEST_P(SpawningLanePassable, AHeroWithItsMovesKeepsToOpenLanesOrNot) {
  const PassCase& p = GetParam();
  EXPECT_EQ(lanes::Passable(Storm(p.drop), p.spans, p.start, 4.0f, 1.0f / 60.0f, 0.0f), p.passable);
}

// Lanes 0, 1, 2 from the lowest up; spans in seconds from now.
INSTANTIATE_TEST_SUITE_P(
    SpawningCases, SpawningLanePassable,
    ::testing::Values(
        PassCase{"NothingComing", {}, 0, true, true},
        PassCase{"APairLeavesTheThirdLane", {{0, 1, 1.3f}, {1, 1, 1.3f}}, 0, true, true},
        // Seed 7's trap: a pair in the middle and top lanes, the leader's tail in the lowest.
        PassCase{"EveryLaneShutAtOnce", {{1, 1, 1.3f}, {2, 1, 1.3f}, {0, 1.2f, 1.6f}}, 1, true, false},
        PassCase{"ShutOneAfterTheOtherWithRoomBetween", {{1, 1, 1.3f}, {2, 1, 1.3f}, {0, 1.5f, 1.8f}}, 1, true, true},
        // Top lane open first, then only the lowest: two drops through the middle lane, which is
        // shut all along.
        PassCase{"FromTheTopToTheBottomAcrossAShutLane", {{0, 1, 1.3f}, {1, 1, 2.0f}, {2, 1.3f, 2.0f}}, 2, true, false},
        PassCase{"FromTheTopDownWithTheMiddleOpenAMoment",
                 {{0, 1, 1.3f}, {1, 1, 1.3f}, {1, 1.4f, 2.0f}, {2, 1.4f, 2.0f}}, 2, true, true},
        // Up two at once from the lowest lane: the super jump goes over a shut middle lane.
        PassCase{"TheSuperJumpSkipsTheMiddleLane", {{0, 1.0f, 2.0f}, {1, 0.0f, 2.0f}}, 0, true, true},
        // Down is only by the drop.
        PassCase{"DownWithoutTheDrop", {{2, 1, 1.3f}, {1, 1, 1.3f}}, 2, false, false},
        PassCase{"DownWithTheDrop", {{2, 1, 1.3f}, {1, 1, 1.3f}}, 2, true, true},
        // A hero that cannot be in a lane shut now asks nothing of it; from any lane open now
        // (-1) one way through is enough.
        PassCase{"StartInAShutLane", {{0, 0, 3}, {1, 0, 3}, {2, 0, 3}}, 0, true, true},
        PassCase{"AnyStartAllShut", {{0, 0, 3}, {1, 0, 3}, {2, 0, 3}}, -1, true, false},
        PassCase{"AnyStartOneWay", {{0, 0, 3}, {1, 0, 3}}, -1, true, true}),
    [](const ::testing::TestParamInfo<PassCase>& test) { return std::string(test.param.name); });

TEST(SpawningLanePassable, ThePadLeavesNoEscapeHangingOnASingleFrame) {
  // The top lane opens 0.05 s after the others shut: a frame-perfect hop, refused with a pad.
  std::vector<Span> spans = {{0, 1.0f, 2.0f}, {1, 1.0f, 2.0f}, {2, 0.0f, 0.95f}};
  Column c = Storm();
  EXPECT_TRUE(lanes::Passable(c, spans, 0, 3.0f, 1.0f / 60.0f, 0.0f));
  EXPECT_FALSE(lanes::Passable(c, spans, 0, 3.0f, 1.0f / 60.0f, 0.1f));
}

struct UnspawnedCase {
  const char* name;
  lanes::SpawnerView view;
  float anyTwo, atOrigin;
};

lanes::SpawnerView View(bool pairOut, bool broken, bool secondOut, float clearsIn, float timer, float frequency,
                        float secondTimer) {
  lanes::SpawnerView v;
  v.pairOut = pairOut, v.pairBroken = broken, v.secondOut = secondOut, v.clearsIn = clearsIn;
  v.timer = timer, v.frequency = frequency, v.secondTimer = secondTimer;
  v.spawnX = 10.0f, v.secondOffset = 12.0f, v.fastest = 8.0f, v.reach = 0.9f;
  return v;
}

constexpr float kNever = INFINITY;
// From x 10 to touching at the column (x -6.5) at 8 a second: 15.6 / 8; from the origin 5.6 / 8;
// from 12 behind the spawn points 27.6 / 8.
constexpr float kFromSpawn = 1.95f, kFromOrigin = 0.7f, kFromBehind = 3.45f;

class SpawningEarliestUnspawned : public ::testing::TestWithParam<UnspawnedCase> {};

TEST_P(SpawningEarliestUnspawned, SoonestAnEnemyNotOutYetCouldReachTheColumn) {
  const UnspawnedCase& c = GetParam();
  lanes::Unspawned u = lanes::EarliestUnspawned(c.view, -6.5f);
  if (std::isinf(c.anyTwo))
    EXPECT_TRUE(std::isinf(u.anyTwo)) << u.anyTwo;
  else
    EXPECT_NEAR(u.anyTwo, c.anyTwo, 1e-4f);
  if (std::isinf(c.atOrigin))
    EXPECT_TRUE(std::isinf(u.atOrigin)) << u.atOrigin;
  else
    EXPECT_NEAR(u.atOrigin, c.atOrigin, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    SpawningCases, SpawningEarliestUnspawned,
    ::testing::Values(
        // Nothing out, its timer half way to a 2 s frequency: a step could make it 1 s, so the
        // next pair may come at once.
        UnspawnedCase{"NothingOutTimerRunning", View(false, false, false, 0, 1.0f, 2.0f, 0), kFromSpawn, kFromOrigin},
        UnspawnedCase{"NothingOutTimerJustReset", View(false, false, false, 0, 0.25f, 2.0f, 0), 0.75f + kFromSpawn,
                      0.75f + kFromOrigin},
        // A pair out: nothing new before it has cleared.
        UnspawnedCase{"APairOut", View(true, false, false, 3.0f, 0, 2.0f, 0), 3.0f + kFromSpawn, 3.0f + kFromOrigin},
        // One of the pair gone: the spawner sends nothing until the run restarts.
        UnspawnedCase{"ABrokenPair", View(false, true, false, 0, 0, 2.0f, 0), kNever, kNever},
        // Frequency down to nothing: a second pair may come behind the first within its timer.
        UnspawnedCase{"SecondPairDue", View(true, false, false, 3.0f, 0, 0.0f, 1.5f), 0.5f + kFromBehind,
                      3.0f + kFromOrigin},
        UnspawnedCase{"SecondPairLater", View(true, false, false, 0.5f, 0, 0.0f, 0.0f), 0.5f + kFromSpawn,
                      0.5f + kFromOrigin},
        UnspawnedCase{"BothPairsOut", View(true, false, true, 4.0f, 0, 0.0f, 0.0f), 4.0f + kFromSpawn,
                      4.0f + kFromOrigin}),
    [](const ::testing::TestParamInfo<UnspawnedCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lhtest
