// Makes a lost hit point felt: the hero flashes (an overlay of its own picture that fades) and
// the camera shakes, both harder the more hit points the hit took. It only watches the hero's
// hit points; the game's numbers never change here. Runs on real time, so a slowed death still
// shakes at full speed, and moves the camera by a fixed pattern, so headless runs repeat.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Rendering.h"
#include "platform/Transform.h"

class HitFeedback : public lh::Behaviour {
 public:
  lh::Ref<lh::SpriteDisplay> flash;  // drawn over the hero; given the hero's picture when it flashes
  lh::Ref<lh::Transform> cameraRig;  // the camera's object
  lh::Color flashColor{1.0f, 0.25f, 0.2f, 0.85f};
  float flashSeconds = 0.3f;  // seconds
  float shakeSeconds = 0.3f;  // seconds
  float shakePerHitPoint = 0.008f;  // world units of shake for each hit point lost
  float maxShake = 0.3f;            // world units at the most
  float shakeFrequency = 31.0f;  // swings per second

  void Authored(lh::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;

  // The camera's offset from its rest position now (zero when still).
  glm::vec3 ShakeOffset() const { return offset_; }
  float ShakeStrength() const { return strength_; }

 private:
  void Begin(int32_t lost);

  int32_t lastHitPoints_ = -1;
  float flashLeft_ = 0.0f, shakeLeft_ = 0.0f, shakeAge_ = 0.0f, strength_ = 0.0f;
  glm::vec3 rest_{0.0f}, offset_{0.0f};
  bool shaking_ = false;
};
