#include "movement/MoveFollowPath.h"

#include <algorithm>

#include "movement/PathStep.h"
#include "platform/SceneObject.h"

namespace {
constexpr float kArrival = 0.1f;  // how near counts as having reached a waypoint
}

void MoveFollowPath::Authored(lh::Fields& f) {
  Movement::Authored(f);
  LH_FIELDS(f, followPath, loopPath, dampenDistance, minSpeed);
}

void MoveFollowPath::OnCreate() {
  currentGetIndex = 0;
  destPos = NextPoint();
  originalSpeed = speed;
}

glm::vec3 MoveFollowPath::NextPoint() {
  // At most one pass over the list, so a looping path whose waypoints are all gone ends too.
  for (size_t tries = 0; tries < followPath.size(); ++tries) {
    size_t slot = 0;
    if (!pathstep::TakeNext(currentGetIndex, followPath.size(), loopPath, slot)) break;
    if (lh::Transform* waypoint = followPath[slot].Get()) return waypoint->Position();
  }
  return glm::vec3(0.0f);
}

void MoveFollowPath::UpdateRotation() {
  glm::vec3 at = GetTransform().Position();
  directionToDestNormalized = {destPos.x - at.x, destPos.y - at.y, 0.0f};
  TurnTowards(GetRotationInDirection(directionToDestNormalized));
}

void MoveFollowPath::UpdatePosition() {
  lh::Transform& t = GetTransform();
  float d = glm::distance(t.Position(), destPos);
  // Compounds: the speed on the right was already lowered in earlier frames.
  if (dampenDistance > 1.0f && d < dampenDistance) speed = std::max(d * speed / dampenDistance, minSpeed);
  t.SetPosition(pathstep::MoveTowards(t.Position(), destPos, speed * Delta()));
  if (glm::distance(t.Position(), destPos) >= kArrival) return;
  bool finished = !loopPath && currentGetIndex >= static_cast<int32_t>(followPath.size());
  if (finished) return;  // stays at its last waypoint
  destPos = NextPoint();
  speed = originalSpeed;
}

bool MoveFollowPath::ReachedEndOfPath() const {
  if (loopPath) return false;
  if (followPath.empty()) return true;
  if (currentGetIndex != static_cast<int32_t>(followPath.size())) return false;
  // A last waypoint that is gone ended the path where the mover headed instead.
  lh::Transform* last = followPath.back().Get();
  glm::vec3 end = last ? last->Position() : destPos;
  return glm::distance(GetTransform().Position(), end) < kArrival;
}
