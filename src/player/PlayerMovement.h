// The player's entry in the movement family: reads the vertical axis into a velocity and
// moves nothing (the jump controller places the character). The player switches it off
// while dead.
#pragma once

#include "movement/Movement.h"

class PlayerMovement : public Movement {
 public:
  float MIN_Y = 0.0f, MAX_Y = 0.0f;  // authored, not used
  glm::vec3 normalizedVelocity{0.0f};

  glm::vec3 NormalizedVelocity() const { return normalizedVelocity; }
  void GetMinANDY(float /*outMIN_Y*/, float /*outMAX_Y*/) {}

  void Authored(lh::Fields& f) override;
  void UpdatePosition() override;
  void UpdateRotation() override {}
};
