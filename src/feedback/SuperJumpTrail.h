// A sparkle trail behind the hero for a moment after each super jump. Watches the jump
// controller's cooldown switching on (which only a super jump does) and plays a particle effect
// that rides on the hero, its particles left behind in the world.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Rendering.h"

class Jump;

class SuperJumpTrail : public lh::Behaviour {
 public:
  lh::Ref<Jump> jump;
  lh::Ref<lh::ParticleEffect> sparkles;
  float trailSeconds = 0.45f;  // seconds

  void Authored(lh::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;

 private:
  bool wasCooling_ = false;
  float left_ = 0.0f;
};
