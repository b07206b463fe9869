// Removes its object after a fixed time, and at once when the run ends.
#pragma once

#include "platform/Component.h"

class LifeTime : public lh::Behaviour {
 public:
  float lifeTime = 5.0f;  // seconds

  void Authored(lh::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;
};
