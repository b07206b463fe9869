// Travels in a fixed direction: enemies and shots.
#pragma once

#include "movement/Movement.h"

class MoveInDirection : public Movement {
 public:
  glm::vec2 direction{0.0f, 0.0f};  // kept at unit length, or zero
  // Authored but read by nothing: screen wrapping is not part of the game.
  bool wrapScreen = false;
  float xOffScreenToCheck = 0.0f, xSetOffScreen = 0.0f;  // world units; authored, not consulted

  glm::vec2 Direction() const { return direction; }
  void Direction(glm::vec2 value);

  void Authored(lh::Fields& f) override;
  void OnCreate() override;
  void UpdateRotation() override {}
  // Moves along the direction in world space; far off to the left, clears the enemy slots.
  void UpdatePosition() override;
};
