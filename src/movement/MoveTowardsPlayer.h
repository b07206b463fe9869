// Homing movers. MoveTowardsPlayer flies at the player, turning towards it at a limited rate
// and, if asked, locking its heading once aligned; MoveTowardsPlayerOffset heads for a point
// at a fixed offset from the player and slows down near it. With no player registered, both
// stay where they are.
#pragma once

#include "movement/Movement.h"

class MoveTowardsPlayer : public Movement {
 public:
  bool rotateTowardsPlayer = true;
  bool lockRotationWhenAligned = false;
  bool forceRotationOnSpawn = false;  // face the player at once in the start hook
  bool rotationLocked = false;        // true from the first alignment on
  glm::vec3 directionToPlayerNormailized{0.0f};

  bool RotationLocked() const { return rotationLocked; }

  void Authored(lh::Fields& f) override;
  void OnStart() override;
  // Refreshes the direction to the player (also out of play), then the movement template.
  void OnFrame() override;
  void UpdateRotation() override;
  void UpdatePosition() override;
};

class MoveTowardsPlayerOffset : public MoveTowardsPlayer {
 public:
  glm::vec3 offSet{0.0f};        // direction of the offset from the player
  float offSetDistance = 0.5f;   // its length
  float dampenDistance = 1.0f;   // slowing radius; slows only when greater than 1
  float minSpeed = 0.5f;  // world units per second
  float originalSpeed = 0.0f;
  glm::vec3 moveToPosition{0.0f};

  void Authored(lh::Fields& f) override;
  void OnStart() override;
  void UpdatePosition() override;
};
