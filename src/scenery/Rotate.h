// Spins an object about its own z axis at a fixed rate, whether or not a run is in play.
#pragma once

#include "platform/Component.h"

class Rotate : public lh::Behaviour {
 public:
  float rotateSpeed = 180.0f;  // degrees per second; positive turns counter-clockwise

  void Authored(lh::Fields& f) override;
  // Frame step: turns by rotateSpeed times the frame time step.
  void OnFrame() override;
};
