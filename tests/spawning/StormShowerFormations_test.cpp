// The Storm level's threats played in the real level: meteors, drone formations, whirls and
// leader formations keep coming for as long as a run lasts, show well before they can reach
// the hero, stay within bounds, and nothing of a run is left once it ends or is left.
#include <algorithm>
#include <map>
#include <set>

#include "gameflow/GameManager.h"
#include "player/MainPlayer.h"
#include "combat/Damage.h"
#include "combat/Obstacle.h"
#include "spawning/CubeShower.h"
#include "spawning/EnemySpawner.h"
#include "spawning/EnemySpawnerOnTrigger.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

const char* const kThreats[] = {"FormationDrone(Clone)", "CirclesWhirl(Clone)", "CirclesBigWhirl(Clone)",
                                "LeaderHigh(Clone)", "LeaderLow(Clone)"};

class SpawningStormContent : public GameTest {
 protected:
  SpawningStormContent() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }
  void LoadStorm() {
    lh::LoadResult r = LoadShippedLevel("storm.json");
    ASSERT_TRUE(r.ok) << r.error;
    log.Clear();  // the missing save file's line
    Step(3);
  }
  void StartRun() {
    UIManager::Instance()->HandleStartGame();
    GameManager::MainPlayer()->acceptDamages.clear();  // the hero takes no hits, so the run goes on
  }
  // Every live object with one of `names`, by name; meteors live under the shower's field.
  std::multimap<std::string, SceneObject*> Live(std::initializer_list<const char*> names) {
    std::multimap<std::string, SceneObject*> out;
    std::vector<SceneObject*> roots;
    world.Roots(roots);
    std::vector<lh::Transform*> pending;
    for (SceneObject* r : roots) pending.push_back(&r->GetTransform());
    while (!pending.empty()) {
      lh::Transform* t = pending.back();
      pending.pop_back();
      for (const char* n : names)
        if (t->Object().Name() == n) out.emplace(n, &t->Object());
      for (lh::Transform* c : t->Children()) pending.push_back(c);
    }
    return out;
  }
  std::multimap<std::string, SceneObject*> LiveThreats() {
    return Live({kThreats[0], kThreats[1], kThreats[2], kThreats[3], kThreats[4]});
  }
};

TEST_F(SpawningStormContent, EveryKindOfThreatKeepsComingForTwoMinutesShowsEarlyAndStaysBounded) {
  LoadStorm();
  int spawners = 0;
  world.ForEach<EnemySpawner>([&](EnemySpawner&) { ++spawners; });
  EXPECT_EQ(spawners, 1);  // the enemy slots are shared: a second spawner would starve them
  const size_t scenery = world.ObjectCount();
  StartRun();

  std::set<SceneObject*> before;
  std::map<std::string, int> lateArrivals;  // in the last half minute
  size_t mostThreats = 0, mostObjects = 0;
  float nearestMeteorToTheStart = 100.0f;
  bool meteorOnScreenLate = false;
  for (int frame = 0; frame < 130 * 60; ++frame) {
    Step();
    ASSERT_TRUE(GameManager::IsGameInPlay()) << frame;
    std::set<SceneObject*> now;
    for (auto& [name, o] : LiveThreats()) {
      now.insert(o);
      if (before.count(o)) continue;
      // Just made: far right of the hero (x -6.5), over a second away at any of their speeds.
      EXPECT_GT(o->GetTransform().Position().x, 4.0f) << name << " at frame " << frame;
      if (frame >= 100 * 60) ++lateArrivals[name];
    }
    before = std::move(now);
    mostThreats = std::max(mostThreats, before.size());
    mostObjects = std::max(mostObjects, world.ObjectCount());
    for (auto& [name, m] : Live({"ShowerMeteor(Clone)"})) {
      glm::vec3 p = m->GetTransform().Position();
      nearestMeteorToTheStart = std::min(nearestMeteorToTheStart, glm::distance(p, glm::vec3(-6.5f, -1.03f, 0.0f)));
      if (frame >= 100 * 60 && std::abs(p.x) < 8.9f && std::abs(p.y) < 4.5f) meteorOnScreenLate = true;
    }
  }
  EXPECT_GE(lateArrivals["FormationDrone(Clone)"], 6);
  EXPECT_GE(lateArrivals["CirclesWhirl(Clone)"] + lateArrivals["CirclesBigWhirl(Clone)"], 2);
  EXPECT_GE(lateArrivals["LeaderHigh(Clone)"] + lateArrivals["LeaderLow(Clone)"], 1);
  EXPECT_TRUE(meteorOnScreenLate);
  // The meteors cross the hero's column in lane 2, clear of the spot where a run starts.
  EXPECT_GT(nearestMeteorToTheStart, 0.42f + 0.28f);
  EXPECT_LE(mostThreats, 16u);
  EXPECT_LE(mostObjects, scenery + 40);  // a few dozen clones at most, never a growing scene
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

TEST_F(SpawningStormContent, NoThreatOfARunOutlastsItsEndARestartOrTheWayBackToTheMenuAndNewOnesCome) {
  LoadStorm();
  auto comeAgain = [&](const char* when) {
    std::set<std::string> kinds;
    for (int frame = 0; frame < 70 * 60 && kinds.size() < 3; ++frame) {
      Step();
      for (auto& [name, o] : LiveThreats()) kinds.insert(name.substr(0, 6));  // Format, Circle, Leader
    }
    EXPECT_EQ(kinds.size(), 3u) << when;
  };
  StartRun();
  comeAgain("in the first run");

  // The hero dies: the end screen shows no threat, and neither does the restarted run at first.
  GameManager::MainPlayer()->hitPoints = 0;
  Step(2);
  ASSERT_TRUE(GameManager::GameOver());
  EXPECT_TRUE(LiveThreats().empty());
  UIManager::Instance()->RestartGame();
  Step();
  EXPECT_TRUE(LiveThreats().empty());
  GameManager::MainPlayer()->acceptDamages.clear();
  comeAgain("after a restart");

  // Leaving a run that is still going for the menu clears it too; on the menu nothing moves.
  ASSERT_FALSE(LiveThreats().empty());
  UIManager::Instance()->ShowMainMenuFromRun();
  Step();
  EXPECT_TRUE(LiveThreats().empty());
  SceneObject* track = world.Find("FormationTrack");
  ASSERT_NE(track, nullptr);
  glm::vec3 trackAt = track->GetTransform().Position();
  Step(300);
  EXPECT_EQ(track->GetTransform().Position(), trackAt);
  EXPECT_TRUE(LiveThreats().empty());
  StartRun();
  comeAgain("in a run from the menu");
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

TEST_F(SpawningStormContent, AMeteorSmashesTheDroneItCrossesAndStillHurtsTheHero) {
  LoadStorm();
  UIManager::Instance()->HandleStartGame();
  Step();
  const lh::Template* drone = nullptr;
  world.ForEach<EnemySpawnerOnTrigger>([&](EnemySpawnerOnTrigger& gate) {
    if (gate.obstaclePrefab && gate.obstaclePrefab.Get()->Name() == "FormationDrone") drone = &gate.obstaclePrefab;
  });
  const lh::Template* meteor = &world.FindFirst<CubeShower>()->obstaclePrefab;
  ASSERT_NE(drone, nullptr);
  // Far from the hero, a meteor falls on a drone: the drone crashes, stands while its crash
  // sounds and is gone; the meteor flies on.
  SceneObject* d = world.Clone(*drone, glm::vec3(2.0f, 3.0f, 0.0f));
  SceneObject* m = world.Clone(*meteor, glm::vec3(2.0f, 3.0f, 0.0f));
  ASSERT_TRUE(d && m);
  ASSERT_NE(d->GetComponent<Obstacle>(), nullptr) << "a drone is an obstacle";
  lh::Ref<SceneObject> droneRef(*d), meteorRef(*m);
  Step(2);
  ASSERT_TRUE(droneRef);
  EXPECT_TRUE(d->GetComponent<Obstacle>()->IsDead());
  Step(12);  // its crash look is over: from here on it stands while the crash sounds
  ASSERT_TRUE(droneRef);
  const glm::vec3 hit = d->GetTransform().Position();
  Step(20);
  if (droneRef) {
    EXPECT_EQ(d->GetTransform().Position(), hit) << "it stops where it crashed";
  }
  StepUntil([&] { return !droneRef; }, 600);
  EXPECT_FALSE(droneRef);
  EXPECT_TRUE(meteorRef);
  // Drones touching drones do nothing to each other.
  SceneObject* a = world.Clone(*drone, glm::vec3(2.0f, -3.0f, 0.0f));
  SceneObject* b = world.Clone(*drone, glm::vec3(2.1f, -3.0f, 0.0f));
  Step(2);
  EXPECT_FALSE(a->GetComponent<Obstacle>()->IsDead());
  EXPECT_FALSE(b->GetComponent<Obstacle>()->IsDead());
  // A meteor on the hero costs its damage.
  MainPlayer* hero = GameManager::MainPlayer();
  const int before = hero->HitPoints();
  world.Clone(*meteor, hero->GetTransform().Position());
  Step(2);
  EXPECT_EQ(hero->HitPoints(), before - m->GetComponent<Damage>()->damageAmount);
}

}  // namespace
}  // namespace lhtest
