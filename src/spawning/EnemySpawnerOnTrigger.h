// Clones a template at a spawn point when the point touches this object's trigger collider,
// during the stages it is authored for. Spawn points are known by their tag, so one spawner
// serves a whole region of them; it keeps no record of what it spawned.
#pragma once

#include <string>
#include <vector>

#include "gameflow/GameStages.h"
#include "platform/Assets.h"
#include "platform/Component.h"

class EnemySpawnerOnTrigger : public lh::Behaviour {
 public:
  lh::Template obstaclePrefab;  // what is cloned
  // Attaches the clone to the parent of the spawn point that triggered it (keeping its world
  // position), so it rides along with whatever carries the spawn points.
  bool attachToParent = true;
  std::string spawnPointTag;  // marks the spawn points of this spawner's region
  // Each clone takes a turn of the level's LaneKeeper pace: when none is free, it is not made.
  bool paced = false;
  std::vector<GameStages> spawnableStates;

  // True when the game manager's stage is one of spawnableStates (none listed: false).
  bool CanSpawnDuringStage() const;

  void Authored(lh::Fields& f) override;
  // Every contact with a matching spawn point spawns again.
  void OnTriggerContact(lh::Collider2D& other) override;
};
