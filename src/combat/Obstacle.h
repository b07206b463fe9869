// An interactive body that travels by its mover. Once its death animation is over it stays,
// hidden, where it is while its death sound plays out, instead of drifting on.
#pragma once

#include "combat/InteractiveBody.h"
#include "movement/Movement.h"

class Obstacle : public InteractiveBody {
 public:
  lh::Ref<Movement> movement;  // the mover on the obstacle's own object, if it has one

  void OnCreate() override;
  void DeathAnimationComplete() override;
};
