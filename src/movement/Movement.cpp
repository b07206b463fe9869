/*
 * Gives movers their frame order and shared heading maths. Turning comes first, so a move along
 * the mover's own up axis already uses the new heading.
 */
#include "movement/Movement.h"

#include <algorithm>
#include <cmath>

#include "gameflow/GameManager.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

void Movement::Authored(lh::Fields& f) { LH_FIELDS(f, speed, rotationSpeed); }

void Movement::OnFrame() {
  if (!GameManager::IsGameInPlay()) return;
  UpdateRotation();
  UpdatePosition();
}

float Movement::Delta() const { return GetWorld().GetTime().Delta(); }

void Movement::TurnTowards(glm::quat wanted) {
  lh::Transform& t = GetTransform();
  // A share of the angle still left, so the turn slows as it closes in: 5 over 0.02 s covers a
  // tenth. The upper clamp prevents overshooting on long frames.
  float fraction = std::clamp(rotationSpeed * Delta(), 0.0f, 1.0f);
  t.SetRotation(glm::slerp(t.Rotation(), wanted, fraction));
}

glm::vec3 Movement::Normalised(glm::vec3 v) {
  float length = glm::length(v);
  return length > 0.00001f ? v / length : glm::vec3(0.0f);
}

glm::quat Movement::GetRotationInDirection(glm::vec3 dir) {
  glm::vec3 d = Normalised(glm::vec3(dir.x, dir.y, 0.0f));
  // The unsigned angle between up and d; d is unit length or zero.
  float a = d == glm::vec3(0.0f) ? 0.0f : glm::degrees(std::acos(std::clamp(d.y, -1.0f, 1.0f)));
  // acos cannot tell left from right, as both give 90; a positive x mirrors it, so right becomes
  // 270.
  float theta = d.x > 0.0f ? 360.0f - a : a;
  return glm::angleAxis(glm::radians(theta), glm::vec3(0.0f, 0.0f, 1.0f));
}

glm::quat Movement::GetRotationTowardsTarget(const lh::Transform& rotator, const lh::Transform& target) {
  return GetRotationInDirection(target.Position() - rotator.Position());
}
