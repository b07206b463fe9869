// The cube shower: its start delay, the clone rhythm, the row the marker lays out, the fall
// and the way back to the marker, and what stops it.
#include "spawning/CubeShower.h"

#include <algorithm>

#include "gameflow/GameManager.h"
#include "player/MainPlayer.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class SpawningShower : public GameTest {
 protected:
  SpawningShower() {
    player = &MakeHero();
    GameManager::mainPlayer = *player;
    gm = &StartGame();
    cube = &world.CreateTemplate("Cube");
    marker = &world.Create("Marker");
    marker->GetTransform().SetPosition({0, 10, 0});
    field = &world.Create("Field");
    Step();
    log.Clear();  // a manager without audio says so when it starts
  }
  // A shower in STAGE_1 with the given settings; its start hook comes with the next frame.
  CubeShower& Make(int amount, float frequency, float speed, float delay = 0.0f, float resetBelow = -1000.0f) {
    SceneObject& o = world.Create("Shower");
    o.SetActive(false);
    CubeShower& s = o.AddComponent<CubeShower>();
    s.obstaclePrefab = lh::Template(cube);
    s.parentObject = field;
    s.spawnPoints = marker->GetTransform();
    s.spawnableStates = {GameStages::STAGE_1};
    s.amountOfCubesToFall = amount;
    s.spawnFrequency = frequency;
    s.speedMultiplier = speed;
    s.spawnDelay = delay;
    s.locationToTriggerReset = resetBelow;
    s.distanceBetweenEnemies = 30.0f;
    o.SetActive(true);
    return s;
  }
  static std::vector<float> Xs() {
    std::vector<float> xs;
    for (size_t i = 1; i < CubeShower::cubesInScene.size(); ++i)
      xs.push_back(CubeShower::cubesInScene[i]->GetTransform().Position().x);
    return xs;
  }
  // Game seconds (from now) at which a clone joined the list, over `seconds`.
  std::vector<float> CloneTimes(float seconds) {
    std::vector<float> times;
    size_t size = std::max<size_t>(CubeShower::cubesInScene.size(), 1);  // the template is no clone
    for (int i = 1; i * dt <= seconds + 1e-4f; ++i) {
      Step();
      if (CubeShower::cubesInScene.size() != size) times.push_back(i * dt);
      size = CubeShower::cubesInScene.size();
    }
    return times;
  }
  MainPlayer* player;
  GameManager* gm;
  SceneObject *cube, *marker, *field;
};

TEST_F(SpawningShower, TheFirstCloneWaitsForTheDelayAndTheFrequencyThenOneEveryFrequencyUntilFull) {
  dt = 0.1f;
  CubeShower& s = Make(4, 5.0f, 0.0f, 2.0f);
  std::vector<float> times = CloneTimes(40.0f);
  EXPECT_EQ(CubeShower::cubesInScene[0].Get(), cube);  // the template itself comes first
  ASSERT_EQ(times.size(), 3u);
  // From the shower's first frame: 2 s of delay, then 5 s per clone.
  for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 7.0f + 5.0f * i, 0.25f) << i;
  EXPECT_EQ(CubeShower::cubesInScene.size(), 4u);
  EXPECT_GT(s.currentTime, 20.0f);  // a full list lets the timer run on
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(CubeShower::cubesInScene[i]->Parent(), field);
}

TEST_F(SpawningShower, TheDelayCountsOnlyInListedStagesAndOnlyOnce) {
  dt = 0.1f;
  gm->gameStage = GameStages::STAGE_INIT;
  CubeShower& s = Make(3, 1.0f, 0.0f, 2.0f);
  Step(100);  // 10 s on the main menu count for nothing
  EXPECT_EQ(s.currDelayTime, 0.0f);
  gm->gameStage = GameStages::STAGE_1;
  std::vector<float> times = CloneTimes(3.5f);
  ASSERT_FALSE(times.empty());
  EXPECT_NEAR(times[0], 3.0f, 0.25f);
  // A new run does not bring the delay back: after the end screen the next clone is 1 s away.
  gm->gameStage = GameStages::STAGE_END;
  Step(30);
  s.currentTime = 0.0f;
  gm->gameStage = GameStages::STAGE_1;
  times = CloneTimes(1.5f);
  ASSERT_FALSE(times.empty());
  EXPECT_NEAR(times[0], 1.0f, 0.25f);
  EXPECT_TRUE(s.delayComplete);
}

TEST_F(SpawningShower, ClonesFormARowAndFallenOnesGoBackToTheMarker) {
  // Marker at x 0, steps of 30: clones at 0, 30, 60; whatever falls out lands at 90.
  Make(4, 0.0f, 1.0f, 0.0f, 0.0f);
  Step(3);
  EXPECT_EQ(Xs(), (std::vector<float>{0, 30, 60}));
  EXPECT_FLOAT_EQ(marker->GetTransform().Position().x, 90.0f);
  Step(12);  // 1 unit a frame from y 10: every clone has fallen below 0 once
  EXPECT_EQ(Xs(), (std::vector<float>{90, 90, 90}));
  for (size_t i = 1; i < 4; ++i) {
    float y = CubeShower::cubesInScene[i]->GetTransform().Position().y;
    EXPECT_GE(y, 0.0f);
    EXPECT_LE(y, 10.0f);
  }
  EXPECT_EQ(CubeShower::cubesInScene.size(), 4u);
  EXPECT_FLOAT_EQ(marker->GetTransform().Position().x, 90.0f);
}

TEST_F(SpawningShower, TheFallIsADistancePerFrame) {
  struct Case {
    float fps, perSecond;
  };
  for (Case c : {Case{60, 6}, Case{30, 3}}) {
    CubeShower::ResetStatics();
    dt = 1.0f / c.fps;
    CubeShower& s = Make(2, 0.0f, 0.1f);
    Step();
    ASSERT_EQ(CubeShower::cubesInScene.size(), 2u);
    float start = CubeShower::cubesInScene[1]->GetTransform().Position().y;
    Step(static_cast<int>(c.fps));
    EXPECT_NEAR(start - CubeShower::cubesInScene[1]->GetTransform().Position().y, c.perSecond, 1e-3f) << c.fps;
    world.DestroyNow(s.Object());
  }
}

TEST_F(SpawningShower, NothingMovesOrSpawnsWhileThePlayerIsDeadOrOutsideItsStages) {
  struct Case {
    const char* what;
    bool dead;
    GameStages stage;
  };
  CubeShower& s = Make(5, 1.0f, 0.05f);
  Step(70);  // one clone falling, the timer part way to the next
  ASSERT_EQ(CubeShower::cubesInScene.size(), 2u);
  for (Case c : {Case{"dead", true, GameStages::STAGE_1}, Case{"end screen", false, GameStages::STAGE_END},
                 Case{"main menu", false, GameStages::STAGE_INIT}}) {
    player->isDead = c.dead;
    gm->gameStage = c.stage;
    float timer = s.currentTime;
    glm::vec3 at = CubeShower::cubesInScene[1]->GetTransform().Position();
    Step(200);
    EXPECT_EQ(CubeShower::cubesInScene.size(), 2u) << c.what;
    EXPECT_EQ(s.currentTime, timer) << c.what;
    EXPECT_EQ(CubeShower::cubesInScene[1]->GetTransform().Position(), at) << c.what;
    player->isDead = false;
    gm->gameStage = GameStages::STAGE_1;
    Step();
    EXPECT_LT(CubeShower::cubesInScene[1]->GetTransform().Position().y, at.y) << c.what;
  }
}

TEST_F(SpawningShower, DestroyedEntriesAreSkippedAndNeverReplaced) {
  Make(4, 0.0f, 1.0f, 0.0f, 0.0f);
  Step(3);
  ASSERT_EQ(CubeShower::cubesInScene.size(), 4u);
  SceneObject* survivor = CubeShower::cubesInScene[3].Get();
  world.DestroyNow(*CubeShower::cubesInScene[1]);
  world.DestroyNow(*CubeShower::cubesInScene[2]);
  Step(40);
  EXPECT_EQ(CubeShower::cubesInScene.size(), 4u);  // the list stays full: no new clone
  EXPECT_FALSE(CubeShower::cubesInScene[1]);
  EXPECT_FLOAT_EQ(survivor->GetTransform().Position().x, 90.0f);  // still falls and comes back
  // With the marker gone too, a fallen object stays where it fell to.
  world.DestroyNow(*marker);
  Step(15);
  EXPECT_LT(survivor->GetTransform().Position().y, 0.0f);
  EXPECT_TRUE(log.Errors().empty()) << testing::PrintToString(log.Errors());
}

TEST_F(SpawningShower, AShowerWithoutTemplateOrMarkerSaysSoOnceAndClonesNothing) {
  struct Case {
    bool withTemplate, withMarker;
    const char* error;
  };
  for (Case c : {Case{false, true, "has no obstaclePrefab"}, Case{true, false, "has no spawnPoints"}}) {
    CubeShower::ResetStatics();
    log.Clear();
    SceneObject& o = world.Create("Shower");
    o.SetActive(false);
    CubeShower& s = o.AddComponent<CubeShower>();
    if (c.withTemplate) s.obstaclePrefab = lh::Template(cube);
    if (c.withMarker) s.spawnPoints = marker->GetTransform();
    s.spawnableStates = {GameStages::STAGE_1};
    s.amountOfCubesToFall = 3;
    s.spawnFrequency = 0.0f;
    o.SetActive(true);
    Step(30);
    EXPECT_EQ(CubeShower::cubesInScene.size(), 1u) << c.error;
    ASSERT_EQ(log.Errors().size(), 1u) << testing::PrintToString(log.Errors());
    EXPECT_NE(log.Errors()[0].find(c.error), std::string::npos) << log.Errors()[0];
    world.DestroyNow(o);
  }
}

}  // namespace
}  // namespace lhtest
