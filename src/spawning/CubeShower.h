// A row of falling objects: clones its template at a marker that steps right after each
// clone, moves every object of the shared list down a fixed distance per frame, and puts
// each one that has fallen below a height back at the marker. Works only in its stages and
// stands still while the main player is dead.
#pragma once

#include <cstdint>
#include <vector>

#include "gameflow/GameStages.h"
#include "platform/Assets.h"
#include "platform/Component.h"

class CubeShower : public lh::Behaviour {
 public:
  // --- Authored (the level file's names) ---
  lh::Template obstaclePrefab;  // the falling object; the template itself is the list's first entry
  lh::Ref<lh::SceneObject> parentObject;  // parent of every clone
  int32_t amountOfCubesToFall = 0;        // objects: most entries of cubesInScene, the template included
  float spawnDelay = 0.0f;                // seconds in a listed stage before the shower starts
  float spawnFrequency = 5.0f;            // seconds between clones
  float speedMultiplier = 0.0f;           // world units every object falls per frame (not per second)
  float distanceBetweenEnemies = 30.0f;   // world units: the marker's step along x after each clone
  float enemyScaleFactor = 0.0f;          // authored, not consulted
  float locationToTriggerReset = 0.0f;    // world units: y below which an object goes back to the marker
  int32_t numEnemies = 1;                 // authored, not consulted
  lh::Ref<lh::Transform> spawnPoints;     // the marker; where it stands at start the row begins
  bool randomizeSpawnPoint = true;        // authored, not consulted
  std::vector<GameStages> spawnableStates;

  // --- Run state ---
  // Shared by every shower, only ever growing: the template, then each clone in creation
  // order, and for each the transform it returns to (always the marker).
  static inline std::vector<lh::Ref<lh::SceneObject>> cubesInScene;
  static inline std::vector<lh::Ref<lh::Transform>> cubesInScenePos;
  float currDelayTime = 0.0f;        // seconds
  bool delayComplete = false;        // never cleared, not even by a new run
  float currentTime = 0.0f;          // seconds since the last clone
  lh::Ref<lh::Transform> nextSpawn;  // the marker, once started

  bool CanSpawnDuringStage() const;
  // Public for the restart controls; a shower carries on across runs.
  void GameRestart() {}

  void Authored(lh::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;

  static void ResetStatics();

 private:
  void SpawnCube();
};
