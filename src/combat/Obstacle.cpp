/*
 * Adds to two base hooks, each calling the base first, to find and later stop the mover.
 */
#include "combat/Obstacle.h"

#include "platform/SceneObject.h"

void Obstacle::OnCreate() {
  InteractiveBody::OnCreate();
  movement = GetComponent<Movement>();
}

void Obstacle::DeathAnimationComplete() {
  InteractiveBody::DeathAnimationComplete();
  if (movement) movement->SetEnabled(false);
}
