// Trails a leader: every addFrequency seconds of play it records where the leader is, in a
// ring of at most maxFollowPath points, and visits the recorded points in slot order. Once the
// leader is gone it finishes the slots up to the last one and then flies straight on along
// its heading for good (or until SetFollow(true) with a leader again).
#pragma once

#include <cstdint>
#include <vector>

#include "movement/Movement.h"

class MoveFollowLeader : public Movement {
 public:
  lh::Ref<lh::Transform> leaderTransform;
  float addFrequency = 1.0f;   // seconds of play between two recorded leader positions
  int32_t maxFollowPath = 10;  // ring capacity; values below 1 are taken as 1

  // Changes only the leader: the recorded path, the indices and following stay as they are.
  void SetLeaderTransform(lh::Transform* leader) { leaderTransform = leader; }
  void SetFollow(bool fol) { follow = fol; }

  const std::vector<glm::vec3>& FollowPath() const { return followPath; }
  int32_t CurrentAddIndex() const { return currentAddIndex; }
  int32_t CurrentGetIndex() const { return currentGetIndex; }
  glm::vec3 DestPos() const { return destPos; }
  bool Following() const { return follow; }

  void Authored(lh::Fields& f) override;
  // Starts a fresh, empty path and, with a leader, heads for it and faces it at once.
  void OnStart() override;
  // While following, slerps towards the current point by rotationSpeed x dt (clamped to 1).
  void UpdateRotation() override;
  void UpdatePosition() override;

 private:
  void Record(glm::vec3 p);
  // The next recorded point, or the world origin when none is left.
  glm::vec3 NextPoint(bool loop);
  void Travel(bool loop);

  std::vector<glm::vec3> followPath;
  int32_t currentAddIndex = 0;  // slot to overwrite next once the ring is full
  int32_t currentGetIndex = 0;  // slot of the next point to head for
  glm::vec3 destPos{0.0f};
  float updatePathTimer = 0.0f;
  bool follow = false;
  glm::vec3 directionToLeaderNormalized{0.0f};
};
