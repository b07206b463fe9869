#include "spawning/EnemySpawnerOnTrigger.h"

#include "gameflow/GameManager.h"
#include "platform/Physics2D.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "spawning/LaneKeeper.h"

void EnemySpawnerOnTrigger::Authored(lh::Fields& f) {
  LH_FIELDS(f, obstaclePrefab, attachToParent, spawnPointTag, spawnableStates, paced);
}

bool EnemySpawnerOnTrigger::CanSpawnDuringStage() const { return GameManager::StageIsOneOf(spawnableStates); }

void EnemySpawnerOnTrigger::OnTriggerContact(lh::Collider2D& other) {
  if (spawnPointTag.empty() || !CanSpawnDuringStage()) return;
  lh::SceneObject& point = other.Object();
  if (!point.CompareTag(spawnPointTag)) return;
  if (paced) {
    LaneKeeper* keeper = GetWorld().FindFirst<LaneKeeper>();
    if (keeper && !keeper->TakeTurn()) return;  // over the pace: this one is let go
  }
  // An empty template is refused by the cloner with its own error line.
  lh::SceneObject* clone = GetWorld().Clone(obstaclePrefab, point.GetTransform().Position());
  if (!clone || !attachToParent) return;
  if (lh::Transform* parent = point.GetTransform().Parent()) clone->GetTransform().SetParent(parent, true);
}
