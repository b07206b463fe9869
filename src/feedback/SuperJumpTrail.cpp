/*
 * Starts the sparkles on the frame the cooldown flag goes from off to on, then counts left_ down
 * and stops them.
 */
#include "feedback/SuperJumpTrail.h"

#include "platform/World.h"
#include "player/Jump.h"

void SuperJumpTrail::Authored(lh::Fields& f) { LH_FIELDS(f, jump, sparkles, trailSeconds); }

void SuperJumpTrail::OnStart() {
  // A cooldown already running at the start counts as seen, so it sets off no trail.
  if (jump) wasCooling_ = jump->startSuperJumpCooldown;
}

void SuperJumpTrail::OnFrame() {
  if (!jump || !sparkles) return;
  bool cooling = jump->startSuperJumpCooldown;
  if (cooling && !wasCooling_) {
    sparkles->Play();
    left_ = trailSeconds;
  }
  wasCooling_ = cooling;
  if (left_ > 0.0f) {
    left_ -= GetWorld().GetTime().Delta();
    if (left_ <= 0.0f) sparkles->Stop();  // the sparkles already out fade on their own
  }
}
