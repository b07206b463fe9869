/*
 * Samples the leader's position into followPath and travels from one sample to the next.
 * UpdatePosition stores samples through Record and moves through Travel, which asks NextPoint for
 * a new destPos once the current one is near, while UpdateRotation turns towards that same
 * destPos. Reading and writing keep separate indices into the ring, and OnStart resets both.
 */
#include "movement/MoveFollowLeader.h"

#include "movement/PathStep.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"

void MoveFollowLeader::Authored(lh::Fields& f) {
  Movement::Authored(f);
  LH_FIELDS(f, leaderTransform, addFrequency, maxFollowPath);
}

void MoveFollowLeader::OnStart() {
  if (maxFollowPath < 1) {
    // A ring of no slots would have nowhere to record the first point.
    lh::Log::Error(
        lh::Concat("MoveFollowLeader on '", Name(), "': maxFollowPath ", maxFollowPath, " is below 1; using 1"));
    maxFollowPath = 1;
  }
  updatePathTimer = 0.0f;
  currentGetIndex = 0;
  currentAddIndex = 0;
  follow = true;
  directionToLeaderNormalized = {0.0f, 1.0f, 0.0f};
  followPath.clear();
  if (lh::Transform* leader = leaderTransform.Get()) {
    lh::Transform& t = GetTransform();
    glm::vec3 l = leader->Position(), at = t.Position();
    // No point is recorded yet, so the leader's present position is the first goal.
    destPos = l;
    directionToLeaderNormalized = Normalised({l.x - at.x, l.y - at.y, 0.0f});
    t.SetRotation(GetRotationInDirection(directionToLeaderNormalized));
  }
}

void MoveFollowLeader::UpdateRotation() {
  if (!follow) return;
  glm::vec3 at = GetTransform().Position();
  directionToLeaderNormalized = {destPos.x - at.x, destPos.y - at.y, 0.0f};
  TurnTowards(GetRotationInDirection(directionToLeaderNormalized));
}

void MoveFollowLeader::UpdatePosition() {
  lh::Transform* leader = leaderTransform.Get();
  if (leader && follow) {
    updatePathTimer += Delta();
    if (updatePathTimer > addFrequency) {
      updatePathTimer = 0.0f;  // the excess over addFrequency is dropped
      Record(leader->Position());
    }
    Travel(true);
    return;
  }
  // An empty path counts as finished too, since index 0 is not below size 0.
  bool finished = currentGetIndex < 0 || static_cast<size_t>(currentGetIndex) >= followPath.size();
  if (leader || finished || !follow) {
    // Clearing follow also stops UpdateRotation, so the heading stays fixed while the Self-space
    // step flies along it.
    follow = false;
    GetTransform().Translate({0.0f, speed * Delta(), 0.0f}, lh::Space::Self);
    return;
  }
  Travel(false);  // the leader is gone: finish the recorded slots without wrapping
}

void MoveFollowLeader::Record(glm::vec3 p) {
  if (followPath.size() < static_cast<size_t>(maxFollowPath)) {
    followPath.push_back(p);
    // Slot 0 holds the oldest point when the ring fills. With a capacity of 3, the fourth point
    // replaces slot 0 and the fifth slot 1.
    currentAddIndex = 0;
    return;
  }
  followPath[static_cast<size_t>(currentAddIndex)] = p;
  ++currentAddIndex;
  if (static_cast<size_t>(currentAddIndex) >= followPath.size()) currentAddIndex = 0;
}

glm::vec3 MoveFollowLeader::NextPoint(bool loop) {
  size_t slot = 0;
  if (!pathstep::TakeNext(currentGetIndex, followPath.size(), loop, slot)) return glm::vec3(0.0f);
  return followPath[slot];
}

void MoveFollowLeader::Travel(bool loop) {
  lh::Transform& t = GetTransform();
  t.SetPosition(pathstep::MoveTowards(t.Position(), destPos, speed * Delta()));
  // Coming within 1 unit counts as arrival, so the next point is taken before this one is reached
  // exactly.
  if (glm::distance(t.Position(), destPos) < 1.0f) destPos = NextPoint(loop);
}
