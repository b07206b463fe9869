// The base of every mover: two speed settings and the order of a mover's frame (turn, then
// move, and only while a run is in play), plus the rotation helpers other code uses.
// Headings are up axes: a mover faces where its local +y points.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Component.h"

class Movement : public lh::Behaviour {
 public:
  float speed = 10.0f;          // world units per second
  float rotationSpeed = 0.0f;   // turning rate (per mover: degrees or a fraction per second); 0 never turns

  float Speed() const { return speed; }
  void Speed(float value) { speed = value; }

  // The rotation about z that turns the up axis onto the xy part of `dir`: 0 for up, 90 for
  // left, 180 for down, 270 for right; no rotation for a zero vector.
  static glm::quat GetRotationInDirection(glm::vec3 dir);
  static glm::quat GetRotationTowardsTarget(const lh::Transform& rotator, const lh::Transform& target);
  // Unit length, or zero for vectors of length at most 0.00001.
  static glm::vec3 Normalised(glm::vec3 v);

  void Authored(lh::Fields& f) override;
  // The movement template: while in play, UpdateRotation then UpdatePosition.
  void OnFrame() override;

  virtual void Initialize() {}
  virtual void UpdatePosition() = 0;
  virtual void UpdateRotation() = 0;

 protected:
  Movement() = default;
  float Delta() const;
  // Slerps the rotation towards `wanted` by rotationSpeed x dt (clamped to 1).
  void TurnTowards(glm::quat wanted);
};
