// Circles a centre by chasing the points of one shared 40-point table of the unit circle,
// scaled by the radius: clockwise or counter-clockwise, turning smoothly towards the point one
// step ahead. The centre is where the object stood when it was created.
#pragma once

#include <cstdint>
#include <vector>

#include "movement/Movement.h"
#include "platform/EnumNames.h"

class MoveInCircle : public Movement {
 public:
  static constexpr float FULL_ROTATION = 360.0f;
  static constexpr int ANGLE_INC = 9;
  static constexpr int MAX_POSITIONS = static_cast<int>(FULL_ROTATION) / ANGLE_INC;  // 40

  enum class CircleMovementType : int32_t { Clockwise = 0, CounterClockwise = 1 };

  // --- Authored (the level file's names) ---
  float radius = 3.0f;  // world units
  CircleMovementType circleMovementType = CircleMovementType::Clockwise;

  glm::vec3 GetCenterPos() const { return centerPosition; }
  void SetCenterPos(glm::vec3 center) { centerPosition = center; }
  void SetMovementType(CircleMovementType circleMove) { circleMovementType = circleMove; }

  // The unit-circle points, entry k at 9k degrees counter-clockwise from +x; built on the
  // first access and shared by every circle and spiral mover ever after.
  static const std::vector<glm::vec3>& CircleListInstance();
  // Forgets the table so the next access builds it again (tests run many worlds per process).
  static void ResetStatics();

  void Authored(lh::Fields& f) override;
  void OnCreate() override;
  void OnStart() override { Initialize(); }
  void Initialize() override;
  void UpdatePosition() override;
  void UpdateRotation() override;

 protected:
  // The table index whose point on the circle (z 0) lies nearest `position`; ties keep the
  // lowest index, and -1 comes back when no distance is a number below infinity.
  static int GetClosestCircleIndexToPosition(glm::vec3 position, glm::vec3 centPos, float cirRadius);
  // False when Initialize found no index: such a mover stays put and never reads the table.
  bool HasIndex() const { return currentIndex >= 0 && currentIndex < MAX_POSITIONS; }
  // The table point `index` on the current circle, z 0.
  glm::vec3 PointOnCircle(int index) const;
  static int Wrap(int index);

  // --- Run state ---
  glm::vec3 centerPosition{0.0f};
  int32_t circleMoveDir = -1;  // +1 walks the table forwards (counter-clockwise)
  int32_t currentIndex = 0;    // the table point headed for
  glm::vec3 nextPosOnCircle{0.0f};
  glm::vec3 lookAtPosition{0.0f};  // one step ahead, for turning

 private:
  static void InitCirclePositions();
  static inline std::vector<glm::vec3> circlePositions;
};

LH_ENUM_NAMES(MoveInCircle::CircleMovementType, {MoveInCircle::CircleMovementType::Clockwise, "Clockwise"},
              {MoveInCircle::CircleMovementType::CounterClockwise, "CounterClockwise"})
