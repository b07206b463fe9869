// Keeps the shield bubble on the hero for the whole invincibility period and blinks it in the
// period's last second, so the player sees when the cover ends. Watches the shared
// invincibility flag and the countdown; it never starts or ends a period itself.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

class ShieldBubble : public lh::Behaviour {
 public:
  lh::Ref<lh::SceneObject> bubble;  // the hero's shield picture
  float blinkSeconds = 1.0f;        // blinks while no more than this is left
  float blinksPerSecond = 6.0f;  // blinks per second

  void Authored(lh::Fields& f) override;
  void OnFrame() override;
  void OnDisable() override;

 private:
  void Show(bool visible);
  bool shownHere_ = false;  // the bubble is up because of a period, not a pickup
  bool hidden_ = false;     // its picture is off for a blink
};
