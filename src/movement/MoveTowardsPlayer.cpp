/*
 * OnFrame stores the direction to the player before the base template runs, so the turn and the
 * move that follow work with this frame's value. Once UpdateRotation has set rotationLocked, a
 * mover that locks flies along its own up axis instead of that direction. The offset variant keeps
 * the turning but replaces the move: it chases a stored point, which it refreshes from the
 * player's position only under certain distances.
 */
#include "movement/MoveTowardsPlayer.h"

#include <algorithm>
#include <cmath>

#include "gameflow/GameManager.h"
#include "movement/PathStep.h"
#include "platform/SceneObject.h"

namespace {

// Turns `from` towards `to` by at most maxDegrees, never past it.
glm::quat RotateTowards(glm::quat from, glm::quat to, float maxDegrees) {
  // The sign is dropped because q and -q are the same rotation; the cap keeps acos within its
  // domain.
  float dot = std::min(std::abs(glm::dot(from, to)), 1.0f);
  // The dot is the cosine of half the angle between the rotations, hence the doubling: 0.7071
  // gives 45, so 90 degrees.
  float angle = dot > 1.0f - 0.000001f ? 0.0f : glm::degrees(std::acos(dot)) * 2.0f;
  if (angle == 0.0f) return to;
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace

void MoveTowardsPlayer::Authored(lh::Fields& f) {
  Movement::Authored(f);
  LH_FIELDS(f, rotateTowardsPlayer, lockRotationWhenAligned, forceRotationOnSpawn);
}

void MoveTowardsPlayer::OnStart() {
  lh::Transform* player = GameManager::PlayerTransform();
  if (forceRotationOnSpawn && player) GetTransform().SetRotation(GetRotationTowardsTarget(GetTransform(), *player));
}

void MoveTowardsPlayer::OnFrame() {
  lh::Transform* player = GameManager::PlayerTransform();
  if (!player) return;
  glm::vec3 p = player->Position(), at = GetTransform().Position();
  directionToPlayerNormailized = Normalised(glm::vec3(p.x - at.x, p.y - at.y, 0.0f));
  Movement::OnFrame();
}

void MoveTowardsPlayer::UpdateRotation() {
  if (!rotateTowardsPlayer || (lockRotationWhenAligned && rotationLocked)) return;
  lh::Transform* player = GameManager::PlayerTransform();
  if (!player) return;
  lh::Transform& t = GetTransform();
  glm::quat wanted = GetRotationTowardsTarget(t, *player);
  // Here rotationSpeed is in degrees per second, not the fraction TurnTowards uses: 180 over a
  // 0.02 s frame allows 3.6 degrees.
  glm::quat turned = RotateTowards(t.Rotation(), wanted, rotationSpeed * Delta());
  t.SetRotation(turned);
  // Within about 5.1 degrees counts as aligned. q and -q are the same rotation, and the helper
  // gives headings past 180 degrees with a negative w: only the size of the dot tells.
  if (std::abs(glm::dot(wanted, turned)) > 0.999f) rotationLocked = true;
}

void MoveTowardsPlayer::UpdatePosition() {
  lh::Transform& t = GetTransform();
  // Until locked it homes straight at the player even while its nose still points elsewhere; once
  // locked it can fly past.
  glm::vec3 v = lockRotationWhenAligned && rotationLocked ? t.Up() : directionToPlayerNormailized;
  t.Translate(v * speed * Delta(), lh::Space::World);
}

void MoveTowardsPlayerOffset::Authored(lh::Fields& f) {
  MoveTowardsPlayer::Authored(f);
  LH_FIELDS(f, offSet, offSetDistance, dampenDistance, minSpeed);
}

void MoveTowardsPlayerOffset::OnStart() {
  MoveTowardsPlayer::OnStart();
  offSet = Normalised(offSet);
  // Taken before the first slowdown, because UpdatePosition overwrites speed.
  originalSpeed = speed;
  if (lh::Transform* player = GameManager::PlayerTransform()) moveToPosition = player->Position() + offSet * offSetDistance;
}

void MoveTowardsPlayerOffset::UpdatePosition() {
  lh::Transform* player = GameManager::PlayerTransform();
  if (!player) return;
  lh::Transform& t = GetTransform();
  t.SetPosition(pathstep::MoveTowards(t.Position(), moveToPosition, speed * Delta()));
  float d = glm::distance(t.Position(), moveToPosition);
  glm::vec3 target = player->Position() + offSet * offSetDistance;
  // With dampenDistance 4, speed 10 and d 2, speed drops to 5. The stored point stays put in this
  // branch until the mover is within 1 unit of it; otherwise it follows the player each frame.
  if (dampenDistance > 1.0f && d < dampenDistance) {
    // Compounds: the speed on the right was already lowered in earlier frames.
    speed = std::max(d * speed / dampenDistance, minSpeed);
  } else {
    moveToPosition = target;
    speed = originalSpeed;
  }
  if (d < 1.0f) moveToPosition = target;
}
