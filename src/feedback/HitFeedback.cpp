/*
 * Compares the hero's hit points with the last frame's and turns each drop into a flash and a
 * shake. Begin sets the two timers, which OnFrame then runs down separately. The rig is placed
 * from a stored rest position, which is put back when the shake ends or the behaviour is disabled.
 */
#include "feedback/HitFeedback.h"

#include <algorithm>
#include <cmath>

#include "gameflow/GameManager.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "player/MainPlayer.h"

void HitFeedback::Authored(lh::Fields& f) {
  LH_FIELDS(f, flash, cameraRig, flashColor, flashSeconds, shakeSeconds, shakePerHitPoint, maxShake, shakeFrequency);
}

void HitFeedback::OnStart() {
  // Kept on and see-through: the hero's body switches its render parts, this one among them.
  if (flash) flash->color.a = 0.0f;
  if (MainPlayer* player = GameManager::MainPlayer()) lastHitPoints_ = player->HitPoints();
}

void HitFeedback::Begin(int32_t lost) {
  flashLeft_ = flashSeconds;
  if (lh::SpriteDisplay* overlay = flash.Get()) {
    // The hero's own picture, so the flash keeps the shape of whatever skin it wears.
    if (MainPlayer* player = GameManager::MainPlayer())
      if (auto* hero = player->Object().GetComponent<lh::SpriteDisplay>()) {
        overlay->sprite = hero->sprite;
        overlay->size = hero->size;
      }
    overlay->color = flashColor;
  }
  // With the default settings, 10 lost points give 0.08 units, and from 38 points on the cap of
  // 0.3 holds.
  float strength = std::min(maxShake, shakePerHitPoint * static_cast<float>(lost));
  if (!cameraRig || !(strength > 0.0f)) return;
  // Taken only when no shake is running: in mid-shake the rig is off its rest, and storing that
  // place would leave the camera shifted for good.
  if (!shaking_) rest_ = cameraRig->Position();
  shaking_ = true;
  // A weaker hit never cuts a running shake short: a shake of 0.2 with half its time left counts
  // as 0.1, so a new hit of 0.08 carries on at 0.1.
  strength_ = std::max(strength_ * (shakeLeft_ / std::max(shakeSeconds, 1e-3f)), strength);
  shakeLeft_ = shakeSeconds;
  shakeAge_ = 0.0f;
}

void HitFeedback::OnFrame() {
  float dt = GetWorld().GetTime().RealDelta();
  if (MainPlayer* player = GameManager::MainPlayer()) {
    int32_t hp = player->HitPoints();
    // A negative last value means no reading yet. A rise, as from a heal, only updates the stored
    // value.
    if (lastHitPoints_ >= 0 && hp < lastHitPoints_) Begin(lastHitPoints_ - hp);
    lastHitPoints_ = hp;
  }
  if (flashLeft_ > 0.0f) {
    flashLeft_ -= dt;
    if (lh::SpriteDisplay* overlay = flash.Get()) {
      float left = std::max(flashLeft_, 0.0f) / std::max(flashSeconds, 1e-3f);
      overlay->color = flashColor;
      overlay->color.a = flashColor.a * left;
    }
  }
  if (!shaking_) return;
  shakeLeft_ -= dt;
  shakeAge_ += dt;
  lh::Transform* rig = cameraRig.Get();
  if (!rig || shakeLeft_ <= 0.0f) {
    if (rig) rig->SetPosition(rest_);
    shaking_ = false;
    strength_ = 0.0f;
    offset_ = glm::vec3(0.0f);
    return;
  }
  // Two swings at unrelated rates, fading out: a jolt (full sideways at once), not a wobble.
  float fade = shakeLeft_ / std::max(shakeSeconds, 1e-3f);
  float a = strength_ * fade, phase = 6.2831853f * shakeFrequency * shakeAge_;
  // The factors' squares add up to just under 1 (0.7396 + 0.2601), which keeps the offset's length
  // within a even when both swings peak together.
  offset_ = glm::vec3(0.86f * a * std::cos(phase), 0.51f * a * std::sin(phase * 1.37f), 0.0f);  // never beyond a
  rig->SetPosition(rest_ + offset_);
}

void HitFeedback::OnDisable() {
  if (shaking_)
    if (lh::Transform* rig = cameraRig.Get()) rig->SetPosition(rest_);
  shaking_ = false;
  offset_ = glm::vec3(0.0f);
  flashLeft_ = 0.0f;
  if (flash) flash->color.a = 0.0f;
}
