/*
 * Reads the jump controller each frame and turns its state into the ring's fill, the track's
 * visibility and the button's alpha, keeping no state of its own.
 */
#include "ui/SuperJumpButton.h"

#include <algorithm>

#include "platform/SceneObject.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"

void SuperJumpButton::Authored(lh::Fields& f) { LH_FIELDS(f, jump, cooldownFill, cooldownTrack, dimGroup, dimAlpha); }

float SuperJumpButton::CooldownLeft(const Jump& j) {
  // Returning early on a cooldown of 0 or less also keeps the division below valid.
  if (!j.startSuperJumpCooldown || j.superJumpCooldown <= 0.0f) return 0.0f;
  // A timer at 1.5 of a cooldown of 6 leaves 0.75 of the ring.
  return std::clamp(1.0f - j.superJumpTimer / j.superJumpCooldown, 0.0f, 1.0f);
}

bool SuperJumpButton::WouldSuperJump(const Jump& j) {
  const MainPlayer* hero = j.GetComponent<MainPlayer>();
  // Without a MainPlayer beside the controller, hit points do not count.
  if (hero && hero->HitPoints() <= 0) return false;
  float y = j.GetTransform().Position().y;
  // The controller's own ceiling: no super jump that would end at or above 2.
  return !j.startSuperJumpCooldown && y < j.MAX_Y && y + j.superJumpHeight < 2.0f;
}

void SuperJumpButton::OnFrame() {
  const Jump* j = jump.Get();
  if (!j) return;
  float left = CooldownLeft(*j);
  if (lh::Image* fill = cooldownFill.Get()) fill->SetFillAmount(left);
  if (lh::SceneObject* track = cooldownTrack.Get(); track && track->ActiveSelf() != (left > 0.0f))
    track->SetActive(left > 0.0f);  // only on a change: switching runs hooks
  if (lh::FadeGroup* group = dimGroup.Get()) group->SetAlpha(WouldSuperJump(*j) ? 1.0f : dimAlpha);
}
