// The enemy spawner: its gate, difficulty steps, pairs and their clean-up, and the rolls
// that choose where and what it spawns.
#include <cmath>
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
    player = &MakeHero();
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
    spawner->currentTime = 0.0f;  // no attempt in the frame that clears
    Step();
  }
  // Draws from the world's random numbers until the next ones satisfy `wanted`, which reads
  // them from a copy in the spawner's order (position roll, then the type rolls), so the next
  // spawn attempt rolls exactly those.
  template <class Wanted>
  void NextRolls(Wanted wanted) {
    for (int i = 0; i < 1000000; ++i) {
      lh::Random peek = world.GetRandom();
      if (wanted(peek)) return;
      world.GetRandom().NextU32();
    }
    FAIL() << "those rolls never came";
  }
  static int Roll(lh::Random& r) { return r.Range(0, 100); }
  // A position roll of `position` (any when -1), a type roll that gives a default pair.
  void NextRollsSpawnDefaults(int position = -1) {
    NextRolls([&](lh::Random& r) {
      int p = Roll(r);
      Roll(r);
      int kind = Roll(r);
      return (position < 0 || p == position) && kind >= 36 && kind <= 74;
    });
  }
  static std::string Where(const lh::Ref<SceneObject>& e) {
    glm::vec3 p = e->GetTransform().Position();
    return std::to_string(int(p.x)) + "/" + std::to_string(int(p.y));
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

TEST_F(Spawning, ThePositionRollsRowsEndWhereTheTableSays) {
  // Spawn points at x 10 and y -1, 0, 1.
  struct Case {
    int roll;
    const char* places;
  };
  for (Case c : {Case{0, "0/0 0/0"}, Case{1, "10/-1 20/-1"}, Case{12, "10/-1 20/-1"}, Case{13, "10/1 20/1"},
                 Case{20, "10/1 20/1"}, Case{21, "10/-1 10/1"}, Case{35, "10/-1 10/1"}, Case{36, "10/-1 10/0"},
                 Case{74, "10/-1 10/0"}, Case{75, "10/0 10/1"}, Case{99, "10/0 10/1"}}) {
    Clear();
    NextRollsSpawnDefaults(c.roll);
    spawner->currentTime = spawner->spawnFrequency;
    Step();
    ASSERT_TRUE(EnemySpawner::enemy1) << c.roll;
    EXPECT_EQ(Where(EnemySpawner::enemy1) + " " + Where(EnemySpawner::enemy2), c.places) << c.roll;
  }
}

TEST_F(Spawning, TheTypeRollsRowsEndWhereTheTableSays) {
  struct Case {
    bool hurt;
    int r1, r2, r3;  // r1 -1 for any; r3 is the side roll of the money and invincibility rows
    const char* pair;  // "" when the attempt finds no template
  };
  const char* plain = "Enemy(Clone) Enemy(Clone)";
  const char* boss = "EnemyBoss(Clone) EnemyBoss(Clone)";
  for (Case c : {Case{false, -1, 0, 0, ""}, Case{false, -1, 20, 0, ""}, Case{false, -1, 21, 0, boss},
                 Case{false, -1, 34, 0, boss}, Case{false, -1, 35, 0, ""}, Case{false, -1, 36, 0, plain},
                 Case{false, -1, 74, 0, plain}, Case{false, -1, 75, 49, "EnemyMoney(Clone) Enemy(Clone)"},
                 Case{false, -1, 90, 50, "Enemy(Clone) EnemyMoney(Clone)"}, Case{false, -1, 91, 0, ""},
                 Case{false, -1, 96, 0, ""}, Case{false, -1, 97, 49, "Enemy(Clone) EnemyInvincibility(Clone)"},
                 Case{false, -1, 99, 50, "EnemyInvincibility(Clone) Enemy(Clone)"},
                 // A hurt player: the first roll's health row, 91 to 96.
                 Case{true, 90, 50, 0, plain}, Case{true, 91, 0, 0, "EnemyHealth(Clone) EnemyHealth(Clone)"},
                 Case{true, 96, 0, 0, "EnemyHealth(Clone) EnemyHealth(Clone)"}, Case{true, 97, 50, 0, plain},
                 Case{false, 91, 50, 0, plain}}) {  // unhurt, the health row gives nothing special
    SCOPED_TRACE(testing::Message() << c.hurt << " " << c.r1 << " " << c.r2 << " " << c.r3);
    Clear();
    player->hitPoints = c.hurt ? 50 : 100;
    bool health = c.hurt && c.r1 >= 91 && c.r1 <= 96;
    bool side = !health && ((c.r2 >= 75 && c.r2 <= 90) || c.r2 >= 97);
    NextRolls([&](lh::Random& r) {
      Roll(r);
      int r1 = Roll(r);
      if (c.r1 >= 0 && r1 != c.r1) return false;
      if (health) return true;
      return Roll(r) == c.r2 && (!side || Roll(r) == c.r3);
    });
    spawner->currentTime = spawner->spawnFrequency;
    float before = spawner->currentTime;
    Step();
    std::string pair = EnemySpawner::enemy1 ? EnemySpawner::enemy1->Name() + " " + EnemySpawner::enemy2->Name() : "";
    EXPECT_EQ(pair, c.pair);
    if (pair.empty()) {  // the attempt comes again next frame: its timer was not restarted
      EXPECT_FLOAT_EQ(spawner->currentTime, before + dt);
      EXPECT_EQ(spawner->enemyCount, 0);
    }
  }
}

TEST_F(Spawning, AFailedSecondPairRollSkipsTheRestOfTheFrame) {
  spawner->spawnFrequency = 0.0f;
  spawner->numEnemies = -1;
  SpawnPair();
  ASSERT_TRUE(EnemySpawner::enemy1);
  lh::Ref<SceneObject> first = EnemySpawner::enemy1;
  EnemySpawner::enemy1->GetTransform().SetPosition({-11, 0, 0});  // both off the screen: due for clean-up
  EnemySpawner::enemy2->GetTransform().SetPosition({-11, 1, 0});
  spawner->currSecondSpawnDelayTime = 5.0f;
  NextRolls([&](lh::Random& r) {
    Roll(r);
    Roll(r);
    return Roll(r) == 0;  // no template
  });
  Step();
  EXPECT_TRUE(first);  // no clean-up this frame
  EXPECT_FALSE(EnemySpawner::enemy3);
  NextRollsSpawnDefaults();
  Step();
  EXPECT_TRUE(EnemySpawner::enemy3);
  EXPECT_FALSE(first);  // cleared after the second pair came
}

TEST_F(Spawning, AFirstPairComesOnlyBeforeTheFloatTimerPassesTwoPointOne) {
  dt = 0.0f;  // the timer stays where it is put
  for (auto [time, spawns] : {std::pair{2.1f, true}, std::pair{std::nextafter(2.1f, 3.0f), false}}) {
    Clear();
    NextRollsSpawnDefaults();
    spawner->currentTime = time;
    Step();
    EXPECT_EQ(static_cast<bool>(EnemySpawner::enemy1), spawns) << time;
    EXPECT_EQ(spawner->currentTime, 0.0f);  // restarted either way
  }
}

TEST_F(Spawning, ASecondPairNeedsTheFrequencyAtExactlyZero) {
  dt = 0.0f;
  spawner->numEnemies = -1;
  struct Case {
    float frequency, sinceLastSecond;
    bool spawns;
  };
  for (Case c : {Case{0.0f, 2.0f, true}, Case{0.0f, 1.99f, false}, Case{0.25f, 10.0f, false},
                 Case{-0.5f, 10.0f, false}}) {
    Clear();
    spawner->spawnFrequency = 0.0f;
    spawner->currSecondSpawnDelayTime = 0.0f;  // the first pair alone
    SpawnPair();
    ASSERT_TRUE(EnemySpawner::enemy1);
    spawner->spawnFrequency = c.frequency;
    spawner->currSecondSpawnDelayTime = c.sinceLastSecond;
    NextRollsSpawnDefaults();
    Step();
    EXPECT_EQ(static_cast<bool>(EnemySpawner::enemy3), c.spawns) << c.frequency << " " << c.sinceLastSecond;
  }
}

TEST_F(Spawning, ARestartBringsTheDifficultyBackToItsFixedStart) {
  SpawnPair();
  lh::Ref<SceneObject> old = EnemySpawner::enemy1;
  spawner->enemyCount = 4;
  spawner->currSecondSpawnDelayTime = 1.5f;
  spawner->speedMultiplier = 3.0f;
  spawner->distanceBetweenEnemies = 12.0f;
  spawner->spawnFrequency = -0.5f;
  spawner->delayComplete = true;
  spawner->currDelayTime = 4.0f;
  spawner->currentTime = 1.25f;
  size_t registered = gm->spawners.size();
  spawner->RestartSpawner();
  EXPECT_EQ(spawner->enemyCount, 0);
  EXPECT_EQ(spawner->currSecondSpawnDelayTime, 0.0f);
  EXPECT_EQ(spawner->speedMultiplier, 0.0f);
  EXPECT_EQ(spawner->distanceBetweenEnemies, 30.0f);  // fixed values, whatever was authored
  EXPECT_EQ(spawner->spawnFrequency, 2.0f);
  EXPECT_FALSE(spawner->delayComplete);
  EXPECT_EQ(spawner->currDelayTime, 0.0f);
  EXPECT_EQ(spawner->currentTime, 1.25f);  // kept
  EXPECT_FALSE(EnemySpawner::enemy1);
  EXPECT_EQ(gm->spawners.size(), registered + 1);
  Step();
  EXPECT_FALSE(old);
}

}  // namespace
}  // namespace lhtest
