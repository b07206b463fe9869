// The Storm level's circling enemies, loaded into the game's own level: they come in pairs
// while a run is in play, circle and spiral out, then leave along a lane past the hero.
#include <fstream>
#include <map>
#include <sstream>

#include "combat/InteractiveBody.h"
#include "gameflow/GameManager.h"
#include "movement/MoveInSpiral.h"
#include "platform/Ui.h"
#include "player/MainPlayer.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

std::string ReadAsset(const std::string& path) {
  std::ifstream in(std::string(LH_SOURCE_DIR) + "/assets/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The game's level with the circles' files included and their spawner in place of the regular
// one, as the Storm level has them.
std::string LevelWithCircles() {
  std::string level = ReadAsset("level.json");
  auto replace = [&](const std::string& from, const std::string& to) {
    size_t at = level.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) level.replace(at, from.size(), to);
  };
  size_t spawner = level.find("    { \"name\": \"Spawner\",");
  size_t next = level.find("    { \"name\": \"Audio\",");
  EXPECT_LT(spawner, next);
  if (spawner < next && next != std::string::npos) level.erase(spawner, next - spawner);
  replace("\"enemySpawner\": \"Spawner\"", "\"enemySpawner\": \"CirclesSpawner\"");
  replace("\"templates\": [\n", "\"templates\": [\n{ \"include\": \"storm/circles.templates.json\" },\n");
  replace("\"objects\": [\n", "\"objects\": [\n{ \"include\": \"storm/circles.objects.json\" },\n");
  return level;
}

class StormCircles : public GameTest {
 protected:
  StormCircles() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }
};

TEST_F(StormCircles, WhirlsCircleSpiralOutAndLeavePastTheHeroDuringARun) {
  lh::LoadResult r = lh::LevelLoader::LoadText(world, LevelWithCircles(), "storm-circles");
  ASSERT_TRUE(r.ok) << r.error;
  log.Clear();  // the missing save file's line
  Step(3);
  world.Find("Play")->GetComponent<lh::Button>()->Click();
  Step();

  // A long run: the hero stands in the lowest lane and takes its hits, but survives them.
  MainPlayer* hero = GameManager::MainPlayer();
  hero->hitPoints = InteractiveBody::MAX_HEALTH;
  int spawned = 0, passed = 0;
  float leftmostWhileCircling = 100.0f;
  size_t most = 0;
  std::map<const MoveInSpiral*, glm::vec3> before;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    Step();
    ASSERT_TRUE(GameManager::IsGameInPlay()) << frame;
    std::map<const MoveInSpiral*, glm::vec3> now;
    world.ForEach<MoveInSpiral>([&](MoveInSpiral& m) {
      glm::vec3 p = now[&m] = m.GetTransform().Position();
      auto was = before.find(&m);
      if (was == before.end()) {
        ++spawned;
        return;
      }
      EXPECT_NE(p, was->second);  // always on the move in play
      if (m.flyState != MoveInSpiral::FlyState::FlyOut) {
        leftmostWhileCircling = std::min(leftmostWhileCircling, p.x);
      } else if (p.x < -6.5f && was->second.x >= -6.5f) {
        ++passed;
      }
    });
    most = std::max(most, now.size());
    before = std::move(now);
  }
  EXPECT_GE(spawned, 10);  // pair after pair
  EXPECT_GE(passed, 6);
  EXPECT_LT(hero->HitPoints(), InteractiveBody::MAX_HEALTH);  // they fly along its lanes
  // They circle well right of the hero (x -6.5) and only come for it once they leave.
  EXPECT_GT(leftmostWhileCircling, -3.0f);
  EXPECT_LE(most, 4u);  // at most two pairs at a time
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});

  // Out of play nothing moves.
  GameManager::Instance()->gameStage = GameStages::STAGE_END;
  Step();
  world.ForEach<MoveInSpiral>([&](MoveInSpiral& m) { EXPECT_EQ(m.GetTransform().Position(), before[&m]); });

  // A restart clears them, and they come again.
  GameManager::Instance()->GameRestart();
  Step();
  int left = 0;
  world.ForEach<MoveInSpiral>([&](MoveInSpiral&) { ++left; });
  EXPECT_EQ(left, 0);
  StepUntil([&] { return world.FindFirst<MoveInSpiral>() != nullptr; }, 60 * 10);
  EXPECT_NE(world.FindFirst<MoveInSpiral>(), nullptr);
}

}  // namespace
}  // namespace lhtest
