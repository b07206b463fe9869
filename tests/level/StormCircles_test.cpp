// The Storm level's circling enemies, played in the real level: the gates create them on
// screen, right of the middle, where they circle and spiral out, then they leave along the
// lanes past the hero, lap after lap of their track, and stand still out of play.
#include <map>

#include "combat/InteractiveBody.h"
#include "gameflow/GameManager.h"
#include "movement/MoveInSpiral.h"
#include "player/MainPlayer.h"
#include "spawning/LaneKeeper.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

class LevelStormCircles : public GameTest {
 protected:
  LevelStormCircles() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }
};

TEST_F(LevelStormCircles, WhirlsAppearOnScreenCircleSpiralOutAndLeavePastTheHeroLapAfterLap) {
  lh::LoadResult r = LoadShippedLevel("storm.json");
  ASSERT_TRUE(r.ok) << r.error;
  log.Clear();  // the missing save file's line
  Step(3);
  // Every whirl of the track comes: the lane keeper's pace is not what this looks at.
  LaneKeeper* keeper = world.FindFirst<LaneKeeper>();
  ASSERT_NE(keeper, nullptr);
  keeper->startPerMinute = keeper->topPerMinute = 1000.0f;
  keeper->burst = 100.0f;
  UIManager::Instance()->HandleStartGame();
  Step();

  // Two laps of the track: the hero stands in the lowest lane and takes its hits, but survives them.
  MainPlayer* hero = GameManager::MainPlayer();
  int spawned = 0, passed = 0, hitsOnTheHero = 0;
  float leftmostWhileCircling = 100.0f, lowestCentre = 100.0f, highestCentre = -100.0f;
  std::map<const MoveInSpiral*, glm::vec3> before;
  for (int frame = 0; frame < 130 * 60; ++frame) {
    int hp = hero->hitPoints = InteractiveBody::MAX_HEALTH;
    Step();
    ASSERT_TRUE(GameManager::IsGameInPlay()) << frame;
    std::map<const MoveInSpiral*, glm::vec3> now;
    world.ForEach<MoveInSpiral>([&](MoveInSpiral& m) {
      glm::vec3 p = now[&m] = m.GetTransform().Position();
      auto was = before.find(&m);
      if (was == before.end()) {
        ++spawned;
        // Made on screen by the gates, at the heights the whirls are tuned for.
        EXPECT_GT(p.x, 2.5f);
        EXPECT_LT(p.x, 6.0f);
        lowestCentre = std::min(lowestCentre, p.y);
        highestCentre = std::max(highestCentre, p.y);
        return;
      }
      // On the move in play, but while its lane keeper holds it back.
      if (!LaneGuard::Holds(m.Object())) {
        EXPECT_NE(p, was->second);
      }
      if (m.flyState != MoveInSpiral::FlyState::FlyOut) {
        leftmostWhileCircling = std::min(leftmostWhileCircling, p.x);
      } else if (p.x < -6.5f && was->second.x >= -6.5f) {
        ++passed;
      }
    });
    if (hero->hitPoints < hp) ++hitsOnTheHero;
    before = std::move(now);
  }
  EXPECT_GE(spawned, 12);  // six a lap
  EXPECT_GE(passed, 10);
  EXPECT_GT(hitsOnTheHero, 0);  // they fly along its lanes
  EXPECT_NEAR(lowestCentre, 0.68f, 0.15f);
  EXPECT_NEAR(highestCentre, 2.9f, 0.15f);
  // They circle well right of the hero (x -6.5) and only come for it once they leave.
  EXPECT_GT(leftmostWhileCircling, -3.0f);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});

  // Out of play nothing moves.
  StepUntil([&] { return world.FindFirst<MoveInSpiral>() != nullptr; }, 60 * 30);
  MoveInSpiral* whirl = world.FindFirst<MoveInSpiral>();
  ASSERT_NE(whirl, nullptr);
  glm::vec3 at = whirl->GetTransform().Position();
  GameManager::Instance()->gameStage = GameStages::STAGE_INIT;
  Step(30);
  EXPECT_EQ(whirl->GetTransform().Position(), at);
}

}  // namespace
}  // namespace lhtest
