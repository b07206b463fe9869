// The enemy spawner: its gate, difficulty steps, pairs and their clean-up, and the rolls
// that choose where and what it spawns.
#include <map>

#include "support/GameFixture.h"

#include "gameflow/GameManager.h"
#include "movement/MoveInDirection.h"
#include "player/MainPlayer.h"
#include "spawning/EnemySpawner.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class Spawning : public GameTest {
 protected:
  Spawning() {
    SceneObject& p = world.Create("Player");
    player = &p.AddComponent<MainPlayer>();
    player->maxHitPoints = player->hitPoints = 100;
    GameManager::mainPlayer = *player;
    gm = &StartGame();
    GameManager::time = 1e9f;  // the score clock held still
    for (const char* name : {"Enemy", "EnemyMoney", "EnemyHealth", "EnemyInvincibility", "EnemyBoss"}) {
      SceneObject& t = world.CreateTemplate(name);
      t.AddComponent<MoveInDirection>().speed = 5.0f;
      templates.emplace_back(&t);
    }
    SceneObject& s = world.Create("Spawner");
    s.SetActive(false);
    spawner = &s.AddComponent<EnemySpawner>();
    spawner->defaultObstaclePrefab = templates[0];
    spawner->moneyObstaclePrefab = templates[1];
    spawner->healthObstaclePrefab = templates[2];
    spawner->invincibilityObstaclePrefab = templates[3];
    spawner->bossObstaclePrefab = templates[4];
    for (float y : {-1.0f, 0.0f, 1.0f}) {
      SceneObject& point = world.Create("Point");
      point.GetTransform().SetPosition({10, y, 0});
      spawner->spawnPoints.emplace_back(point.GetTransform());
    }
    s.SetActive(true);
    Step();
    gm->gameScore = 7;
  }
  // Makes the next frame's first-pair attempt happen; steps until a pair exists.
  void SpawnPair() {
    for (int i = 0; i < 100 && !EnemySpawner::enemy1; ++i) {
      spawner->currentTime = spawner->spawnFrequency;
      Step();
    }
  }
  void Clear() {
    EnemySpawner::DestroyEnemies();
    spawner->enemyCount = 0;
    Step();
  }
  GameManager* gm;
  MainPlayer* player;
  EnemySpawner* spawner;
  std::vector<lh::Template> templates;
};

TEST_F(Spawning, NothingHappensOnAScoreOfZeroOrOutOfPlay) {
  for (auto [stage, score] : {std::pair{GameStages::STAGE_1, 0}, std::pair{GameStages::STAGE_END, 7},
                              std::pair{GameStages::STAGE_INIT, 7}}) {
    gm->gameStage = stage;
    gm->gameScore = score;
    float before = spawner->currentTime;
    Step(200);
    EXPECT_FALSE(EnemySpawner::enemy1);
    EXPECT_EQ(spawner->currentTime, before);
  }
}

TEST_F(Spawning, DifficultyStepsAtMultiplesOfTheScoreRequirement) {
  spawner->scoreReqForUpdates = 50;
  spawner->maxSpeedCap = 5.0f;
  struct Expect {
    int score;
    float frequency, multiplier, distance;
  };
  for (Expect e : {Expect{50, 1, 1, 29}, Expect{100, 0, 2, 28}, Expect{150, 0, 3, 27}}) {
    gm->gameScore = e.score;
    Step();
    EXPECT_EQ(gm->GameScore(), e.score + 1);  // the bonus point moves it off the multiple
    EXPECT_FLOAT_EQ(spawner->spawnFrequency, e.frequency);
    EXPECT_FLOAT_EQ(spawner->speedMultiplier, e.multiplier);
    EXPECT_FLOAT_EQ(spawner->distanceBetweenEnemies, e.distance);
  }
}

TEST_F(Spawning, TheSpeedBonusStopsPastACapThatIsNoWholeNumber) {
  spawner->scoreReqForUpdates = 1;  // a step every frame
  spawner->maxSpeedCap = 2.5f;
  std::vector<float> seen;
  for (int i = 0; i < 4; ++i) {
    seen.push_back(spawner->speedMultiplier);
    Step();
  }
  EXPECT_EQ(seen, (std::vector<float>{0, 1, 2, 3}));
  spawner->scoreReqForUpdates = 0;
  SpawnPair();
  EXPECT_FLOAT_EQ(EnemySpawner::enemy1->GetComponent<MoveInDirection>()->Speed(), 5.0f);  // 3 > 2.5: no bonus
  Clear();
  spawner->speedMultiplier = 2.0f;
  SpawnPair();
  EXPECT_FLOAT_EQ(EnemySpawner::enemy1->GetComponent<MoveInDirection>()->Speed(), 7.0f);
}

TEST_F(Spawning, OneEnemyPairAtATimeOrASecondOneBehindIt) {
  spawner->numEnemies = 1;
  spawner->spawnFrequency = 0.0f;
  SpawnPair();
  ASSERT_TRUE(EnemySpawner::enemy1);
  Step(300);
  EXPECT_FALSE(EnemySpawner::enemy3);  // a count of 2 is not below 1
  spawner->numEnemies = -1;
  dt = 0.1f;
  spawner->currSecondSpawnDelayTime = 0.0f;
  int frames = StepUntil([] { return static_cast<bool>(EnemySpawner::enemy3); }, 400);
  EXPECT_GE(frames, 19);  // two seconds after the last one
  EXPECT_LE(frames, 30);  // a few retries when a roll found no template
  ASSERT_TRUE(EnemySpawner::enemy3);
  float x1 = EnemySpawner::enemy1->GetTransform().Position().x;
  float x3 = EnemySpawner::enemy3->GetTransform().Position().x;
  EXPECT_GT(x3, x1 + 20.0f);  // distanceBetweenEnemies further right
  EXPECT_EQ(spawner->enemyCount, 4);
}

TEST_F(Spawning, PairsThatLeftTheScreenAreClearedAndTheRestStay) {
  SpawnPair();
  lh::Ref<SceneObject> a = EnemySpawner::enemy1, b = EnemySpawner::enemy2;
  a->GetTransform().SetPosition({-10.5f, 0, 0});
  b->GetTransform().SetPosition({-9.0f, 0, 0});
  gm->gameStage = GameStages::STAGE_1;
  spawner->currentTime = -1000.0f;  // no new pair meanwhile
  Step();
  EXPECT_TRUE(a);
  EXPECT_EQ(spawner->enemyCount, 2);
  b->GetTransform().SetPosition({-10.1f, 0, 0});
  Step(2);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(spawner->enemyCount, 0);
  // DestroyEnemies empties the slots but keeps the count.
  SpawnPair();
  EnemySpawner::DestroyEnemies();
  EXPECT_FALSE(EnemySpawner::enemy1);
  EXPECT_EQ(spawner->enemyCount, 2);
}

TEST_F(Spawning, ALateFirstPairAttemptOnlyRestartsTheTimer) {
  dt = 0.01f;
  for (auto [time, spawns] : {std::pair{2.05f, true}, std::pair{2.2f, false}}) {
    Clear();
    spawner->currentTime = time - dt;
    bool spawned = false;
    for (int i = 0; i < 20 && !spawned; ++i) {  // retried when a roll finds no template
      Step();
      spawned = static_cast<bool>(EnemySpawner::enemy1);
      if (!spawns) break;
      if (!spawned) spawner->currentTime = time - dt;
    }
    EXPECT_EQ(spawned, spawns) << time;
    if (!spawns) {
      EXPECT_FLOAT_EQ(spawner->currentTime, 0.0f);
    }
  }
}

TEST_F(Spawning, TheRollsReachEveryRowAtTheirOdds) {
  std::map<std::string, int> places, kinds;
  const int n = 4000;
  auto lane = [](const lh::Ref<SceneObject>& e) {
    glm::vec3 p = e->GetTransform().Position();
    return (p == glm::vec3(0.0f) ? std::string("origin") : std::to_string(int(p.x)) + "/" + std::to_string(int(p.y)));
  };
  for (int i = 0; i < n; ++i) {
    SpawnPair();
    places[lane(EnemySpawner::enemy1) + " " + lane(EnemySpawner::enemy2)]++;
    std::string kind = EnemySpawner::enemy1->Name() + " " + EnemySpawner::enemy2->Name();
    kinds[kind]++;
    Clear();
  }
  auto share = [&](std::map<std::string, int>& m, const std::string& key) { return 100.0 * m[key] / n; };
  EXPECT_NEAR(share(places, "origin origin"), 1, 1);
  EXPECT_NEAR(share(places, "10/-1 20/-1"), 12, 2);
  EXPECT_NEAR(share(places, "10/1 20/1"), 8, 2);
  EXPECT_NEAR(share(places, "10/-1 10/1"), 15, 2);
  EXPECT_NEAR(share(places, "10/-1 10/0"), 39, 3);
  EXPECT_NEAR(share(places, "10/0 10/1"), 25, 3);
  // Of the rolls that give templates (72 of 100, the player unhurt): default 39, money 16, boss 14, invincibility 3.
  EXPECT_NEAR(share(kinds, "Enemy(Clone) Enemy(Clone)"), 39.0 / 0.72, 3);
  EXPECT_NEAR(share(kinds, "EnemyMoney(Clone) Enemy(Clone)") + share(kinds, "Enemy(Clone) EnemyMoney(Clone)"),
              16.0 / 0.72, 3);
  EXPECT_NEAR(share(kinds, "EnemyBoss(Clone) EnemyBoss(Clone)"), 14.0 / 0.72, 3);
  EXPECT_NEAR(share(kinds, "Enemy(Clone) EnemyInvincibility(Clone)") +
                  share(kinds, "EnemyInvincibility(Clone) Enemy(Clone)"),
              3.0 / 0.72, 1.5);
  EXPECT_EQ(kinds["EnemyHealth(Clone) EnemyHealth(Clone)"], 0);  // only for a hurt player
  player->hitPoints = 50;
  kinds.clear();
  for (int i = 0; i < 1000; ++i) {
    SpawnPair();
    kinds[EnemySpawner::enemy1->Name()]++;
    Clear();
  }
  EXPECT_GT(kinds["EnemyHealth(Clone)"], 40);  // 6 of every 100 attempts
}

}  // namespace
}  // namespace lhtest
