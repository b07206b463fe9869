/*
 * Runs two spawn timers while a run is in play and the score is not zero, and turns them into
 * pairs of clones. A frame first takes any due difficulty step, then tries the first pair, then
 * the second, and last removes a pair that has gone off to the left. An attempt draws positions,
 * then kinds, and only then clones, fills the slots and adds the speed bonus. The slots are static
 * while enemyCount, the timers and the difficulty belong to one spawner, so code that empties the
 * slots must also see to the count.
 */
#include "spawning/EnemySpawner.h"

#include "gameflow/GameManager.h"
#include "movement/MoveInDirection.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

void EnemySpawner::ResetStatics() {
  enemy1.Reset();
  enemy2.Reset();
  enemy3.Reset();
  enemy4.Reset();
}

void EnemySpawner::Authored(lh::Fields& f) {
  LH_FIELDS(f, defaultObstaclePrefab, moneyObstaclePrefab, healthObstaclePrefab, invincibilityObstaclePrefab,
            bossObstaclePrefab, spawnDelay, spawnFrequency, scoreReqForUpdates, maxSpeedCap, distanceBetweenEnemies,
            distanceSubtract, minDistance, numEnemies, spawnPoints, randomizeSpawnPoint, spawnableStates);
}

void EnemySpawner::OnStart() {
  enemyCount = 0;
  speedMultiplier = 0.0f;
  GameManager::RegisterSpawner(this);
  KillEnemies();
}

void EnemySpawner::OnFrame() {
  GameManager* gm = GameManager::Instance();
  if (!gm || !IsInPlay(gm->GameStage()) || UIManager::GetScore() == 0) return;
  float dt = GetWorld().GetTime().Delta();
  currentTime += dt;
  currSecondSpawnDelayTime += dt;

  // A difficulty step at every multiple; the bonus point moves the score off it. (In 64 bits:
  // the lowest int divided by -1 does not fit in 32.)
  int64_t score = UIManager::GetScore();
  // Zero switches the steps off and would otherwise divide by zero.
  if (scoreReqForUpdates != 0 && score % scoreReqForUpdates == 0) {
    GameManager::AddScore(1);
    // From 2.0 two steps land on exactly 0, the value SpawnSecond asks for; from 2.5 they would go
    // 1.5, 0.5, -0.5 and miss it.
    if (spawnFrequency > 0.0f) spawnFrequency -= 1.0f;
    if (speedMultiplier < maxSpeedCap) speedMultiplier += 1.0f;
    if (distanceBetweenEnemies > minDistance) distanceBetweenEnemies -= distanceSubtract;
  }

  if (currentTime >= spawnFrequency && CountAllows() && !enemy1 && !enemy2 && !enemy3 && !enemy4)
    if (!SpawnFirst()) return;
  // Sees what the first pair's spawn just did: both pairs can appear in one frame.
  if (currSecondSpawnDelayTime >= 2.0f * spawnFrequency && CountAllows() && enemy1 && enemy2 && !enemy3 && !enemy4)
    if (!SpawnSecond()) return;
  KillEnemies();
}

// Tested before a pair adds two: a limit of 1 admits one pair (0, then 2), a limit of 3 admits two
// (0, 2, then 4).
bool EnemySpawner::CountAllows() const { return (enemyCount < numEnemies || numEnemies == -1) && enemyCount <= 4; }

bool EnemySpawner::SpawnFirst() {
  // The float timer against the double 2.1, so a float 2.1 still passes.
  if (static_cast<double>(currentTime) < 2.1) {
    glm::vec3 p1(0.0f), p2(0.0f);
    lh::Template t1, t2;
    if (!GetSpawnPosition(p1, p2) || !GetEnemyType(t1, t2)) return false;
    ClonePair(t1, t2, p1, p2, enemy1, enemy2);
  }
  // Also when the timer had run past 2.1 while the slots were full: it only restarts.
  currentTime = 0.0f;
  return true;
}

// At frequency 0 the tests come down to two seconds on the second timer. When it is too early the
// return is still true and the timer runs on.
bool EnemySpawner::SpawnSecond() {
  // In effect a second pair only once the steps have brought the frequency to exactly 0.
  if (!(currSecondSpawnDelayTime >= spawnFrequency + 2.0f && currSecondSpawnDelayTime >= 2.0f * spawnFrequency &&
        spawnFrequency == 0.0f))
    return true;
  glm::vec3 p1(0.0f), p2(0.0f);
  lh::Template t1, t2;
  if (!GetSpawnPosition(p1, p2)) return false;
  p1.x += distanceBetweenEnemies;  // further right, behind the first pair
  p2.x += distanceBetweenEnemies;
  if (!GetEnemyType(t1, t2)) return false;
  ClonePair(t1, t2, p1, p2, enemy3, enemy4);
  currSecondSpawnDelayTime = 0.0f;
  return true;
}

void EnemySpawner::ClonePair(const lh::Template& t1, const lh::Template& t2, glm::vec3 p1, glm::vec3 p2,
                             const lh::Ref<lh::SceneObject>& a, const lh::Ref<lh::SceneObject>& b) {
  lh::World& world = GetWorld();
  lh::SceneObject* c1 = world.Clone(t1, p1);
  lh::SceneObject* c2 = world.Clone(t2, p2);
  // The slots come first: a and b refer to the static slots, so the bonus below finds the new
  // clones only once these are filled.
  SetEnemies(c1, c2, p1, p2);
  IncreaseEnemySpeed(a);
  IncreaseEnemySpeed(b);
  enemyCount += 2;
}

// One roll picks the points, 36 to 74 (points 0 and 1) being the widest band. A missing point
// gives false before either output is written; with randomizeSpawnPoint off both keep the caller's
// values.
bool EnemySpawner::GetSpawnPosition(glm::vec3& p1, glm::vec3& p2) {
  if (!randomizeSpawnPoint) return true;
  auto point = [&](size_t i, glm::vec3& out) {
    if (i >= spawnPoints.size() || !spawnPoints[i]) return false;
    out = spawnPoints[i]->Position();
    return true;
  };
  int r = GetWorld().GetRandom().Range(0, 100);
  glm::vec3 a, b;
  if (r == 0) return true;  // both stay at the origin
  if (r <= 12) {
    if (!point(0, a)) return false;
    p1 = a;
    p2 = {2.0f * a.x, a.y, a.z};  // one lane, the second twice as far out
  } else if (r <= 20) {
    if (!point(2, a)) return false;
    p1 = a;
    p2 = {2.0f * a.x, a.y, a.z};
  } else if (r <= 35) {
    if (!point(0, a) || !point(2, b)) return false;
    p1 = a;
    p2 = b;
  } else if (r <= 74) {
    if (!point(0, a) || !point(1, b)) return false;
    p1 = a;
    p2 = b;
  } else {
    if (!point(1, a) || !point(2, b)) return false;
    p1 = a;
    p2 = b;
  }
  return true;
}

// Health needs a first roll of 91 to 96 and a hurt hero; otherwise a second roll decides. There 0
// to 20, 35 and 91 to 96 choose nothing, so the caller gives up and a later attempt draws position
// and kind afresh.
bool EnemySpawner::GetEnemyType(lh::Template& t1, lh::Template& t2) {
  lh::Random& random = GetWorld().GetRandom();
  int r1 = random.Range(0, 100);
  MainPlayer* player = GameManager::MainPlayer();
  if (r1 >= 91 && r1 <= 96 && player && player->HitPoints() < player->GetMaxHitPoints()) {
    t1 = t2 = healthObstaclePrefab;
  } else {
    int r2 = random.Range(0, 100);
    if (r2 >= 36 && r2 <= 74) {
      t1 = t2 = defaultObstaclePrefab;
    } else if (r2 >= 75 && r2 <= 90) {
      bool first = random.Range(0, 100) < 50;
      t1 = first ? moneyObstaclePrefab : defaultObstaclePrefab;
      t2 = first ? defaultObstaclePrefab : moneyObstaclePrefab;
    } else if (r2 >= 21 && r2 <= 34) {
      t1 = t2 = bossObstaclePrefab;
    } else if (r2 >= 97) {
      bool first = random.Range(0, 100) < 50;
      t1 = first ? defaultObstaclePrefab : invincibilityObstaclePrefab;
      t2 = first ? invincibilityObstaclePrefab : defaultObstaclePrefab;
    }
  }
  // No template (the empty rows, or one not authored): nothing can be cloned.
  return t1 && t2;
}

void EnemySpawner::SetEnemies(lh::SceneObject* c1, lh::SceneObject* c2, glm::vec3 p1, glm::vec3 p2) {
  if (!enemy1 && !enemy2) {
    enemy1 = c1;
    enemy2 = c2;
    spawnPoint1 = p1;
    spawnPoint2 = p2;
  } else if (!enemy3 && !enemy4) {
    enemy3 = c1;
    enemy4 = c2;
    spawnPoint3 = p1;
    spawnPoint4 = p2;
  }
}

void EnemySpawner::IncreaseEnemySpeed(const lh::Ref<lh::SceneObject>& slot) {
  if (speedMultiplier > maxSpeedCap || !slot) return;
  if (auto* mover = slot->GetComponent<MoveInDirection>()) mover->Speed(mover->Speed() + speedMultiplier);
}

// A pair goes only as a whole: with one enemy at x -12 and the other at -9, both stay until the
// second passes -10.
void EnemySpawner::KillEnemies() {
  auto leftTheScreen = [](const lh::Ref<lh::SceneObject>& e) { return e->GetTransform().Position().x < -10.0f; };
  lh::World& world = GetWorld();
  if (enemy1 && enemy2) {
    if (leftTheScreen(enemy2) && leftTheScreen(enemy1)) {
      world.Destroy(*enemy1);
      world.Destroy(*enemy2);
      enemy1.Reset();
      enemy2.Reset();
      enemyCount -= 2;
    }
  } else if (enemy3 && enemy4) {
    // The second pair is only looked at while the first is not complete.
    if (leftTheScreen(enemy4) && leftTheScreen(enemy3)) {
      world.Destroy(*enemy4);
      world.Destroy(*enemy3);
      enemy3.Reset();
      enemy4.Reset();
      enemyCount -= 2;
    }
  }
}

void EnemySpawner::DestroyEnemies() {
  for (lh::Ref<lh::SceneObject>* slot : {&enemy1, &enemy2, &enemy3, &enemy4}) {
    if (lh::SceneObject* e = slot->Get()) e->GetWorld().Destroy(*e);
    slot->Reset();
  }
}

void EnemySpawner::RestartSpawner() {
  enemyCount = 0;
  currSecondSpawnDelayTime = 0.0f;
  speedMultiplier = 0.0f;
  distanceBetweenEnemies = 30.0f;  // fixed values, whatever was authored
  spawnFrequency = 2.0f;
  GameManager::RegisterSpawner(this);
  GameRestart();
}

// Keeps spawnFrequency, the pair offset and both spawn timers. The count is zeroed here because
// the static DestroyEnemies cannot reach it.
void EnemySpawner::GameRestart() {
  enemyCount = 0;
  delayComplete = false;
  currDelayTime = 0.0f;
  speedMultiplier = 0.0f;
  DestroyEnemies();
}
