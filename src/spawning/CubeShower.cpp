#include "spawning/CubeShower.h"

#include <algorithm>

#include "gameflow/GameManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "spawning/LaneKeeper.h"

void CubeShower::ResetStatics() {
  cubesInScene.clear();
  cubesInScenePos.clear();
}

void CubeShower::Authored(lh::Fields& f) {
  LH_FIELDS(f, obstaclePrefab, parentObject, amountOfCubesToFall, spawnDelay, spawnFrequency, speedMultiplier,
            distanceBetweenEnemies, enemyScaleFactor, locationToTriggerReset, numEnemies, spawnPoints,
            randomizeSpawnPoint, spawnableStates);
}

bool CubeShower::CanSpawnDuringStage() const { return GameManager::StageIsOneOf(spawnableStates); }

void CubeShower::OnStart() {
  cubesInScene.emplace_back(obstaclePrefab.Get());
  cubesInScenePos.push_back(spawnPoints);
  nextSpawn = spawnPoints;
  if (!obstaclePrefab)
    lh::Log::Error(lh::Concat("CubeShower on ", Name(), " has no obstaclePrefab: it clones nothing"));
  if (!spawnPoints) lh::Log::Error(lh::Concat("CubeShower on ", Name(), " has no spawnPoints: it clones nothing"));
}

void CubeShower::OnFrame() {
  // Only time in a listed stage counts towards the delay, and only once per shower.
  if (CanSpawnDuringStage() && !delayComplete) {
    currDelayTime += GetWorld().GetTime().Delta();
    if (currDelayTime > spawnDelay) delayComplete = true;
  }
  if (!delayComplete) return;
  if (!CanSpawnDuringStage() || GameManager::MainPlayerIsDead()) return;

  currentTime += GetWorld().GetTime().Delta();
  // A full list lets the timer run on, so the next clone comes at once when there is room.
  if (currentTime >= spawnFrequency && cubesInScene.size() < static_cast<size_t>(std::max(amountOfCubesToFall, 0))) {
    SpawnCube();
    currentTime = 0.0f;
  }

  // The lists never drop entries: an object destroyed since is skipped, not replaced.
  for (const lh::Ref<lh::SceneObject>& cube : cubesInScene) {
    if (!cube || LaneGuard::Holds(*cube)) continue;  // waiting for its lane to be safe to cross
    lh::Transform& t = cube->GetTransform();
    glm::vec3 p = t.Position();
    t.SetPosition({p.x, p.y - speedMultiplier, p.z});
  }
  for (size_t i = 0; i < cubesInScene.size(); ++i) {
    lh::SceneObject* cube = cubesInScene[i].Get();
    if (!cube) continue;
    lh::Transform& t = cube->GetTransform();
    if (t.Position().y >= locationToTriggerReset) continue;
    // A marker that is gone leaves the object where it fell to.
    if (i < cubesInScenePos.size() && cubesInScenePos[i]) t.SetPosition(cubesInScenePos[i]->Position());
  }
}

void CubeShower::SpawnCube() {
  // Without a marker there is no row to extend.
  lh::Transform* marker = nextSpawn.Get();
  if (!obstaclePrefab || !marker || cubesInScenePos.empty() || !cubesInScenePos.back()) return;
  glm::vec3 p = cubesInScenePos.back()->Position();
  lh::SceneObject* clone = GetWorld().Clone(obstaclePrefab, p);
  if (!clone) return;
  if (lh::SceneObject* parent = parentObject.Get()) clone->GetTransform().SetParent(&parent->GetTransform(), true);
  cubesInScene.emplace_back(clone);
  glm::vec3 m = marker->Position();
  marker->SetPosition({m.x + distanceBetweenEnemies, m.y, m.z});
  cubesInScenePos.emplace_back(marker);
}
