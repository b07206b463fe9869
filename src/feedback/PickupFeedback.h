// Shows what touching a special enemy gave: a burst of particles where it was touched and a
// floating text with the real amount ("+50", "+5 HP", "Shield!"). Every touched enemy then fades
// out as it shrinks, rather than lingering as a dark shape. It watches for enemies that the hit
// turned blue and reads the wallet, the hero's hit points and the invincibility flag around
// that moment; the hit's own rules and numbers are left as they are.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Rendering.h"
#include "platform/Transform.h"
#include "platform/Ui.h"

class PickupFeedback : public lh::Behaviour {
 public:
  lh::Template burstPrefab;           // a ParticleEffect that does not play on awake
  lh::Ref<lh::Transform> textCanvas;  // a canvas the floating texts go on
  lh::Ref<lh::Camera> camera;         // maps the world to that canvas
  lh::Color moneyColor{1.0f, 0.84f, 0.2f, 1.0f}, healthColor{0.35f, 0.95f, 0.45f, 1.0f},
      shieldColor{0.45f, 0.8f, 1.0f, 1.0f};
  float fadeSeconds = 0.35f;  // a touched enemy is gone from sight after this
  float textSeconds = 0.9f;   // the floating text's life
  float textRise = 1.2f;      // world units the text climbs over its life
  float textSize = 64.0f;     // reference pixels

  void Authored(lh::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;

  struct Popup {
    lh::Ref<lh::TextLabel> label;
    glm::vec2 from;
    float age;
  };
  const std::vector<Popup>& Popups() const { return popups_; }

 private:
  struct Touched {
    lh::Ref<lh::SpriteDisplay> sprite;
    float startAlpha, age;
  };
  void Announce(glm::vec3 at, const std::string& text, lh::Color color);
  void PlaceText(Popup& popup);

  std::vector<Touched> touched_;
  std::vector<Popup> popups_;
  int64_t lastCash_ = 0;
  int32_t lastHitPoints_ = 0;
  bool lastInvincible_ = false;
};
