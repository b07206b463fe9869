/*
 * Steers each frame towards the table point at currentIndex, scaled by radius around
 * centerPosition, and steps the index on once the mover is near. OnCreate must come before
 * Initialize, whose nearest-point search measures from the centre stored there. The base turns
 * before it moves, so UpdateRotation looks ahead with the circleMoveDir left by the previous
 * UpdatePosition.
 */
#include "movement/MoveInCircle.h"

#include <cmath>
#include <limits>

#include "movement/PathStep.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"

void MoveInCircle::InitCirclePositions() {
  circlePositions.clear();
  circlePositions.reserve(MAX_POSITIONS);
  // The angle accumulates in steps of 9 as a float, converted with pi / 180 as a float.
  float angle = 0.0f;
  for (int k = 0; k < MAX_POSITIONS; ++k) {
    float radians = angle * 0.0174532924f;
    // Entry 10 is at 90 degrees, about (0, 1, 0). The last entry is at 351, as 360 would repeat
    // entry 0.
    circlePositions.emplace_back(std::cos(radians), std::sin(radians), 0.0f);
    angle += static_cast<float>(ANGLE_INC);
  }
}

const std::vector<glm::vec3>& MoveInCircle::CircleListInstance() {
  if (circlePositions.empty()) InitCirclePositions();
  return circlePositions;
}

void MoveInCircle::ResetStatics() { circlePositions.clear(); }

void MoveInCircle::Authored(lh::Fields& f) {
  Movement::Authored(f);
  LH_FIELDS(f, radius, circleMovementType);
}

void MoveInCircle::OnCreate() {
  circleMoveDir = -1;
  currentIndex = 0;
  centerPosition = GetTransform().Position();
}

int MoveInCircle::GetClosestCircleIndexToPosition(glm::vec3 position, glm::vec3 centPos, float cirRadius) {
  const std::vector<glm::vec3>& table = CircleListInstance();
  float best = std::numeric_limits<float>::infinity();
  int index = -1;
  for (int k = 0; k < static_cast<int>(table.size()); ++k) {
    glm::vec3 candidate(centPos.x + cirRadius * table[k].x, centPos.y + cirRadius * table[k].y, 0.0f);
    // The mover's own z adds equally to each candidate, so it does not change which one is
    // nearest.
    float d = glm::distance(candidate, position);
    if (d < best) {
      best = d;
      index = k;
    }
  }
  return index;
}

void MoveInCircle::Initialize() {
  currentIndex = GetClosestCircleIndexToPosition(GetTransform().Position(), centerPosition, radius);
  if (currentIndex == -1) lh::Log::Error("Circle positions: can't get valid index");
}

// Handles a single step over either end: 40 becomes 0 and -1 becomes 39. A bigger overshoot is not
// carried over, so 45 also gives 0.
int MoveInCircle::Wrap(int index) {
  if (index >= MAX_POSITIONS) return 0;
  if (index < 0) return MAX_POSITIONS - 1;
  return index;
}

glm::vec3 MoveInCircle::PointOnCircle(int index) const {
  const glm::vec3& unit = CircleListInstance()[index];
  return {centerPosition.x + radius * unit.x, centerPosition.y + radius * unit.y, 0.0f};
}

void MoveInCircle::UpdatePosition() {
  if (!HasIndex()) return;
  circleMoveDir = circleMovementType == CircleMovementType::CounterClockwise ? 1 : -1;
  nextPosOnCircle = PointOnCircle(currentIndex);
  lh::Transform& t = GetTransform();
  glm::vec3 at = t.Position();
  // Flattened first, so the mover ends up on z 0 whatever depth it had.
  at.z = 0.0f;
  // At radius 3 neighbouring points are about 0.47 apart, inside the arrival range of 1, so the
  // index can run several points ahead of the mover.
  t.SetPosition(pathstep::MoveTowards(at, nextPosOnCircle, speed * Delta()));
  // Arrived near enough: head for the next point, at most one step a frame.
  if (glm::distance(nextPosOnCircle, t.Position()) < 1.0f) currentIndex = Wrap(currentIndex + circleMoveDir);
}

void MoveInCircle::UpdateRotation() {
  if (!HasIndex()) return;
  lookAtPosition = PointOnCircle(Wrap(currentIndex + circleMoveDir));
  TurnTowards(GetRotationInDirection(lookAtPosition - GetTransform().Position()));
}
