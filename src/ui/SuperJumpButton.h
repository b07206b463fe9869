// The HUD's super-jump button says when a super jump would work: its cooldown shows as a ring
// round the icon that empties anticlockwise back to twelve o'clock as the jump comes back, over
// a faint whole ring, and the button dims while a press would do nothing (cooling down, already
// too high for a two-lane rise, or the hero down).
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

class Jump;

class SuperJumpButton : public lh::Behaviour {
 public:
  lh::Ref<Jump> jump;               // the hero's jump controller
  lh::Ref<lh::Image> cooldownFill;  // a radial image: the share of the cooldown still to run
  // Shown only while the cooldown runs: the whole ring, faint, that the fill empties along.
  lh::Ref<lh::SceneObject> cooldownTrack;
  lh::Ref<lh::FadeGroup> dimGroup;  // over the whole button
  float dimAlpha = 0.4f;            // its alpha while a press would do nothing

  void Authored(lh::Fields& f) override;
  void OnFrame() override;

  // 0 when ready, up to 1 just after a super jump.
  static float CooldownLeft(const Jump& jump);
  // Whether a press now would make the hero rise (the same tests the jump controller makes).
  static bool WouldSuperJump(const Jump& jump);
};
