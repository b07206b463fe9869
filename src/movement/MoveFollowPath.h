// Visits a list of waypoint objects in order, once or in a loop, optionally slowing down near
// each one. A waypoint's position is read when it is taken; one that no longer exists then is
// skipped. A finished path (or an empty list) leaves the mover where it ended.
#pragma once

#include <cstdint>
#include <vector>

#include "movement/Movement.h"

class MoveFollowPath : public Movement {
 public:
  std::vector<lh::Ref<lh::Transform>> followPath;  // the waypoints, in visiting order
  bool loopPath = false;                           // after the last waypoint start again with the first
  float dampenDistance = 1.0f;                     // slowing radius around the destination; slows only when above 1
  float minSpeed = 0.5f;                           // the slowing never goes below this
  int32_t currentGetIndex = 0;                     // index of the next waypoint to take
  glm::vec3 directionToDestNormalized{0.0f};       // towards the destination, z = 0, not unit length

  // True once a non-looping path has been travelled to its last waypoint (always for an
  // empty list, never for a looping path).
  bool ReachedEndOfPath() const;

  glm::vec3 DestPos() const { return destPos; }

  void Authored(lh::Fields& f) override;
  // Takes the first waypoint and remembers the authored speed, restored at every waypoint.
  void OnCreate() override;
  // Slerps towards the destination by rotationSpeed x dt (clamped to 1).
  void UpdateRotation() override;
  void UpdatePosition() override;

 private:
  // The position of the next existing waypoint, or the world origin when none is left.
  glm::vec3 NextPoint();

  glm::vec3 destPos{0.0f};
  float originalSpeed = 0.0f;
};
