// Sends the enemies: pairs cloned at the spawn points while a run is in play, at most two
// pairs at a time, with a random kind per pair and a speed bonus, and harder at every
// multiple of a score. The four enemy slots are shared by every spawner.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "gameflow/GameStages.h"
#include "platform/Assets.h"
#include "platform/Component.h"

class EnemySpawner : public lh::Behaviour {
 public:
  // --- Authored (the level file's names) ---
  // The templates cloned: the common enemy and the kinds that drop money, health,
  // invincibility, and the boss.
  lh::Template defaultObstaclePrefab, moneyObstaclePrefab, healthObstaclePrefab, invincibilityObstaclePrefab,
      bossObstaclePrefab;
  float spawnDelay = 0.0f;               // seconds; authored, not consulted
  float spawnFrequency = 2.0f;           // seconds between first pairs (one less at each difficulty step)
  int32_t scoreReqForUpdates = 0;        // points: a difficulty step at every multiple of this score
  float maxSpeedCap = 0.0f;              // world units per second: the highest speed bonus
  float distanceBetweenEnemies = 30.0f;  // world units: x offset of the second pair
  float distanceSubtract = 1.0f;         // world units taken off that offset at each difficulty step
  float minDistance = 1.0f;              // world units: the offset's floor
  int32_t numEnemies = 1;                // enemies: limit of enemyCount; -1 for none but the fixed one
  std::vector<lh::Ref<lh::Transform>> spawnPoints;
  bool randomizeSpawnPoint = true;
  std::vector<GameStages> spawnableStates;

  // --- Run state ---
  float currDelayTime = 0.0f;
  float currSecondSpawnDelayTime = 0.0f;  // seconds since the last second pair
  bool delayComplete = false;
  float currentTime = 0.0f;      // seconds since the last first-pair attempt
  float speedMultiplier = 0.0f;  // world units per second: speed bonus of each new enemy
  int32_t currentSpawnPoint = 0;
  int32_t enemyCount = 0;
  static inline lh::Ref<lh::SceneObject> enemy1, enemy2;  // the first pair
  static inline lh::Ref<lh::SceneObject> enemy3, enemy4;  // the second pair
  glm::vec3 spawnPoint1{0.0f}, spawnPoint2{0.0f}, spawnPoint3{0.0f}, spawnPoint4{0.0f};
  float tempScore = 0.0f;

  void RestartSpawner();
  void GameRestart();
  // Destroys the enemies of all four slots and empties them (enemyCount stays).
  static void DestroyEnemies();

  void Authored(lh::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;

  static void ResetStatics();

 private:
  bool CountAllows() const;
  // Both return false when an attempt found no position or template: the rest of that frame
  // step is skipped and the attempt comes again next frame.
  bool SpawnFirst();
  bool SpawnSecond();
  bool GetSpawnPosition(glm::vec3& p1, glm::vec3& p2);
  bool GetEnemyType(lh::Template& t1, lh::Template& t2);
  void SetEnemies(lh::SceneObject* c1, lh::SceneObject* c2, glm::vec3 p1, glm::vec3 p2);
  // Clones the pair into the next free slots, then gives the enemies of slots a and b their bonus.
  void ClonePair(const lh::Template& t1, const lh::Template& t2, glm::vec3 p1, glm::vec3 p2,
                 const lh::Ref<lh::SceneObject>& a, const lh::Ref<lh::SceneObject>& b);
  void IncreaseEnemySpeed(const lh::Ref<lh::SceneObject>& slot);
  void KillEnemies();
};
