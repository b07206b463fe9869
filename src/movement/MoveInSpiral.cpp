/*
 * Runs a three-state flight on top of the circle mover: FlyIn chases the circle, FlySpiral changes
 * the radius before the base step reads it, and FlyOut moves in a straight line without the table.
 * UpdatePosition advances the states in that order, and Initialize starts them again from FlyIn.
 */
#include "movement/MoveInSpiral.h"

#include <algorithm>
#include <cmath>

#include "platform/SceneObject.h"

void MoveInSpiral::Authored(lh::Fields& f) {
  MoveInCircle::Authored(f);
  LH_FIELDS(f, radiusInc, finalRadius, flyOutFrom, flyOutDirection);
}

void MoveInSpiral::Initialize() {
  MoveInCircle::Initialize();
  flyState = FlyState::FlyIn;
  flyOut = false;
  // Equal radii leave this false; flyOut is set only where the adjusting ends, so such a mover
  // keeps circling.
  adjustRadius = finalRadius != radius;
  // From radius 5 to 3 at 0.5 the rate becomes -0.5, and the shrinking takes about 4 seconds.
  if (finalRadius < radius) radiusInc = -radiusInc;
}

void MoveInSpiral::UpdatePosition() {
  // With no table index the mover stays where it is, whatever its state.
  if (!HasIndex()) return;
  lh::Transform& t = GetTransform();
  switch (flyState) {
    case FlyState::FlyIn:
      MoveInCircle::UpdatePosition();
      if (glm::distance(t.Position(), nextPosOnCircle) < 1.0f) flyState = FlyState::FlySpiral;
      break;
    case FlyState::FlySpiral: {
      if (adjustRadius) {
        radius = std::max(radius + radiusInc * Delta(), 0.0f);
        // Not clamped to the final radius: it ends slightly past it.
        if ((radiusInc < 0.0f && radius < finalRadius) || (radiusInc > 0.0f && radius > finalRadius)) {
          adjustRadius = false;
          flyOut = true;
        }
      }
      MoveInCircle::UpdatePosition();
      if (flyOut && flyOutFrom != FlyFromType::None) {
        // The enum value is the angle itself: Top is 90, so the exit lies one radius straight
        // above the centre.
        float f = static_cast<float>(static_cast<int32_t>(flyOutFrom)) * 0.0174532924f;
        glm::vec3 exit(centerPosition.x + radius * std::cos(f), centerPosition.y + radius * std::sin(f), 0.0f);
        if (glm::distance(t.Position(), exit) < 1.0f) flyState = FlyState::FlyOut;
      }
      break;
    }
    case FlyState::FlyOut:
      if (glm::length(flyOutDirection) > 1e-5f)
        t.Translate(glm::vec3(glm::normalize(flyOutDirection), 0.0f) * speed * Delta(), lh::Space::World);
      else
        t.Translate(glm::vec3(0.0f, speed * Delta(), 0.0f), lh::Space::Self);
      break;
  }
}

void MoveInSpiral::UpdateRotation() {
  // Leaving (or in no known state) it keeps the heading it had.
  if (flyState == FlyState::FlySpiral || flyState == FlyState::FlyIn) MoveInCircle::UpdateRotation();
}
