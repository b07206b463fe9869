// Carries a target and turning settings; moving between targets is not part of the game, so
// its updates change nothing.
#pragma once

#include "movement/Movement.h"

class MoveBetweenTargets : public Movement {
 public:
  lh::Ref<lh::Transform> target;
  bool rotateTowardsTarget = false;
  float rotSpeed = 10.0f;  // authored, not consulted (the mover does not move)

  lh::Transform* Target() const { return target.Get(); }
  void Target(lh::Transform* value) { target = value; }

  void Authored(lh::Fields& f) override;
  void UpdatePosition() override {}
  void UpdateRotation() override {}
};
