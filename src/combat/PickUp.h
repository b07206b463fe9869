// A collectable: the player's touch gives a life, the invincibility look or a shot type, with
// a short sound. It expires after its lifetime, and at once when the run ends; nothing but
// the player's touch takes it.
#pragma once

#include <cstdint>

#include "combat/PickUpType.h"
#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Physics2D.h"

class PickUp : public lh::Behaviour {
 public:
  float lifeTime = 4.0f;  // seconds before the pickup removes itself
  PickUpType pickUpType = PickUpType::ONE_UP;
  lh::SoundRef pickUpSound;  // played when collected

  // Pickups the player has taken since the process started (for the state report).
  static inline int64_t taken = 0;
  static int64_t Taken() { return taken; }
  static void ResetStatics() { taken = 0; }

  void Authored(lh::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnTriggerContact(lh::Collider2D& other) override;

 private:
  void Apply();
  bool collected_ = false;  // the removal waits for the end of the frame: one effect only
};
