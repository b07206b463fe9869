// Moves an object up and down with the "Vertical" input axis, held near the band between the
// lowest and the highest lane, whether or not a run is in play.
#pragma once

#include "platform/Component.h"

class ShipMovement : public lh::Behaviour {
 public:
  float shipSpeed = 10.0f;  // world units per second at full input

  void Authored(lh::Fields& f) override;
  // Frame step: moves by the input, then nudges the object back by 0.1 if it is at or past
  // either bound.
  void OnFrame() override;
};
