/*
 * Schedules its object's removal once at start, and checks every frame whether the run's end
 * should bring it forward.
 */
#include "combat/LifeTime.h"

#include "gameflow/GameManager.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

void LifeTime::Authored(lh::Fields& f) { LH_FIELDS(f, lifeTime); }

void LifeTime::OnStart() { GetWorld().Destroy(Object(), lifeTime); }

void LifeTime::OnFrame() {
  if (GameManager::GameOver()) GetWorld().DestroyNow(Object());
}
