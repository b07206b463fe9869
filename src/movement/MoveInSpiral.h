// A circle mover that first flies onto its circle, then circles while the radius grows or
// shrinks towards a final radius, and once past it leaves at an exit angle and flies straight
// on along its heading.
#pragma once

#include <cstdint>

#include "movement/MoveInCircle.h"

class MoveInSpiral : public MoveInCircle {
 public:
  // The exit angle in degrees, counter-clockwise from +x; every one lies on a table point.
  enum class FlyFromType : int32_t {
    None = -1,
    Right = 0,
    TopRight = 45,
    Top = 90,
    TopLeft = 135,
    Left = 180,
    BottomLeft = 225,
    Bottom = 270,
    BottomRight = 315
  };
  enum class FlyState : int32_t { FlySpiral = 0, FlyIn = 1, FlyOut = 2 };

  // --- Authored (the level file's names) ---
  float radiusInc = 0.5f;    // world units per second, a magnitude; Initialize gives it its sign
  float finalRadius = 3.0f;  // world units
  FlyFromType flyOutFrom = FlyFromType::Bottom;
  // Where it flies once it leaves, in the world (a level sends its whirls straight along a lane);
  // zero: on along the heading it left with.
  glm::vec2 flyOutDirection{0.0f, 0.0f};

  // --- Run state ---
  bool adjustRadius = false;  // the radius is still changing
  bool flyOut = false;        // the final radius has been passed: leave at the exit point
  FlyState flyState = FlyState::FlySpiral;

  void SetFlyState(FlyState state) { flyState = state; }
  void SetFlyOutFrom(FlyFromType flyOutFromType) { flyOutFrom = flyOutFromType; }
  void SetStartRadius(float inStartRadius) { radius = inStartRadius; }
  void SetEndRadius(float inFinalRadius) { finalRadius = inFinalRadius; }
  void SetRadiusInc(float inRadiusInc) { radiusInc = inRadiusInc; }

  void Authored(lh::Fields& f) override;
  void Initialize() override;
  void UpdatePosition() override;
  void UpdateRotation() override;
};

LH_ENUM_NAMES(MoveInSpiral::FlyFromType, {MoveInSpiral::FlyFromType::None, "None"},
              {MoveInSpiral::FlyFromType::Right, "Right"}, {MoveInSpiral::FlyFromType::TopRight, "TopRight"},
              {MoveInSpiral::FlyFromType::Top, "Top"}, {MoveInSpiral::FlyFromType::TopLeft, "TopLeft"},
              {MoveInSpiral::FlyFromType::Left, "Left"}, {MoveInSpiral::FlyFromType::BottomLeft, "BottomLeft"},
              {MoveInSpiral::FlyFromType::Bottom, "Bottom"}, {MoveInSpiral::FlyFromType::BottomRight, "BottomRight"})
LH_ENUM_NAMES(MoveInSpiral::FlyState, {MoveInSpiral::FlyState::FlySpiral, "FlySpiral"},
              {MoveInSpiral::FlyState::FlyIn, "FlyIn"}, {MoveInSpiral::FlyState::FlyOut, "FlyOut"})
