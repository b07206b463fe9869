/*
 * Finds enemies that have newly turned blue and works out what each gave by comparing this frame's
 * cash, hit points and invincibility with the last frame's. Announce starts the burst and the
 * text, PlaceText then positions and fades the text every frame, and the list of touched sprites
 * drives the enemies' fade. The stored values must be refreshed after the search, or there would
 * be no difference left to show.
 */
#include "feedback/PickupFeedback.h"

#include <algorithm>

#include "combat/Damage.h"
#include "combat/Enemy.h"
#include "combat/InteractiveBody.h"
#include "gameflow/GameManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "player/MainPlayer.h"

namespace {

// Compares exactly, so only the very constant matches, not a similar blue. Alpha is left out
// because the fade below changes it.
bool IsHitBlue(const lh::Color& c) {
  return c.r == lh::colors::kBlue.r && c.g == lh::colors::kBlue.g && c.b == lh::colors::kBlue.b;
}

}  // namespace

void PickupFeedback::Authored(lh::Fields& f) {
  LH_FIELDS(f, burstPrefab, textCanvas, camera, moneyColor, healthColor, shieldColor, fadeSeconds, textSeconds,
            textRise, textSize);
}

void PickupFeedback::OnStart() {
  lastCash_ = MainPlayer::cash;
  if (MainPlayer* player = GameManager::MainPlayer()) lastHitPoints_ = player->HitPoints();
  lastInvincible_ = InteractiveBody::GetInvincible();
}

void PickupFeedback::OnFrame() {
  lh::World& world = GetWorld();
  MainPlayer* player = GameManager::MainPlayer();
  int32_t hp = player ? player->HitPoints() : 0;
  bool invincible = InteractiveBody::GetInvincible();

  world.ForEach<Enemy>([&](Enemy& enemy) {
    auto* sprite = enemy.Object().GetComponent<lh::SpriteDisplay>();
    if (!sprite || !IsHitBlue(sprite->color)) return;
    // An enemy stays blue after the touch, so without this check it would be announced again every
    // frame and its fade would restart.
    for (const Touched& t : touched_)
      if (t.sprite == sprite) return;
    touched_.push_back({lh::Ref<lh::SpriteDisplay>(sprite), sprite->color.a, 0.0f});
    const std::string& name = enemy.Object().Name();
    glm::vec3 at = enemy.GetTransform().Position();
    if (name == "EnemyMoney(Clone)") {
      // Cash that went from 100 to 150 since the last frame shows as "+50"; a drop shows as "+0".
      Announce(at, lh::Concat("+", std::max<int64_t>(0, MainPlayer::cash - lastCash_)), moneyColor);
    } else if (name == "EnemyHealth(Clone)") {
      // What the hit itself took is put back, so the text says what the heal gave.
      const Damage* damage = enemy.Object().GetComponent<Damage>();
      // For example, 40 points last frame, a hit of 10 and a heal of 15 leave 45, and 45 - 40 + 10
      // gives "+15 HP".
      int64_t healed = static_cast<int64_t>(hp) - lastHitPoints_ + (damage ? std::max(0, damage->DamageAmount()) : 0);
      Announce(at, healed > 0 ? lh::Concat("+", healed, " HP") : std::string("HP full"), healthColor);
    } else if (name == "EnemyInvincibility(Clone)") {
      // Only the change from off to on is announced; a touch while the flag was already set shows
      // no text or burst.
      if (invincible && !lastInvincible_) Announce(at, "Shield!", shieldColor);
    }
  });

  float dt = world.GetTime().Delta();
  // Fade every touched enemy; forget the ones that are gone.
  std::erase_if(touched_, [&](Touched& t) {
    lh::SpriteDisplay* sprite = t.sprite.Get();
    if (!sprite) return true;
    t.age += dt;
    // With the default 0.35 seconds, an age of 0.07 leaves 0.8 of the starting alpha. A fade time
    // of zero hides the enemy at once and avoids the division.
    float left = fadeSeconds > 0.0f ? std::max(0.0f, 1.0f - t.age / fadeSeconds) : 0.0f;
    sprite->color.a = t.startAlpha * left;
    return false;
  });
  std::erase_if(popups_, [&](Popup& p) {
    p.age += dt;
    lh::TextLabel* label = p.label.Get();
    // The label can be destroyed from elsewhere, which empties the reference; the entry is then
    // dropped.
    if (!label) return true;
    if (p.age >= textSeconds) {
      world.Destroy(label->Object());
      return true;
    }
    PlaceText(p);
    return false;
  });

  lastCash_ = MainPlayer::cash;
  lastHitPoints_ = hp;
  lastInvincible_ = invincible;
}

void PickupFeedback::Announce(glm::vec3 at, const std::string& text, lh::Color color) {
  lh::World& world = GetWorld();
  if (burstPrefab) {
    if (lh::SceneObject* burst = world.Clone(burstPrefab, at)) {
      if (auto* effect = burst->GetComponent<lh::ParticleEffect>()) {
        // The colours are set before Play so that the burst has them from its first particle. The
        // end colour differs only in its zero alpha, so particles fade without changing hue.
        effect->startColor = color;
        effect->endColor = lh::Color{color.r, color.g, color.b, 0.0f};
        effect->Play();
        world.Destroy(*burst, effect->lifetime + 0.1f);
      } else {
        // A clone with no particle effect has nothing to show or to time its removal by, so it
        // goes straight away.
        world.Destroy(*burst);
      }
    }
  }
  lh::Transform* canvas = textCanvas.Get();
  if (!canvas) return;
  lh::SceneObject& o = world.Create("PopupText", canvas);
  auto& rect = o.AddComponent<lh::UIRect>();
  rect.size = {400.0f, textSize * 1.4f};
  auto& label = o.AddComponent<lh::TextLabel>();
  label.text = text;
  label.fontSize = textSize;
  label.bold = true;
  label.color = color;
  label.shadowColor = lh::Color{0.05f, 0.05f, 0.1f, 0.8f};
  popups_.push_back({lh::Ref<lh::TextLabel>(&label), glm::vec2(at), 0.0f});
  // Placed at once, so the text does not depend on a later frame for its first position.
  PlaceText(popups_.back());
}

void PickupFeedback::PlaceText(Popup& p) {
  lh::TextLabel* label = p.label.Get();
  auto* rect = label ? label->Object().GetComponent<lh::UIRect>() : nullptr;
  if (!rect) return;
  float life = textSeconds > 0.0f ? std::min(1.0f, p.age / textSeconds) : 1.0f;
  glm::vec2 eye{0.0f};
  float halfHeight = 4.5f;
  if (lh::Camera* cam = camera.Get()) {
    eye = glm::vec2(cam->GetTransform().Position());
    halfHeight = cam->halfHeight;
  }
  // The canvas's reference height shows the camera's two half heights.
  float referenceHeight = 1080.0f;
  if (lh::Transform* canvas = textCanvas.Get())
    if (auto* c = canvas->Object().GetComponent<lh::Canvas>()) referenceHeight = c->referenceSize.y;
  // With a reference height of 1080 and a half height of 4.5, one world unit is 1080 / 9 = 120
  // pixels.
  float pixelsPerUnit = referenceHeight / (2.0f * std::max(halfHeight, 1e-3f));
  // The text starts half a unit above the touch and, with the default rise of 1.2, ends 1.7 units
  // above it.
  glm::vec2 world = p.from + glm::vec2(0.0f, 0.5f + textRise * life);
  rect->position = (world - eye) * pixelsPerUnit;
  // Opaque for the first 60 percent of its life, then a straight fade: at 0.8 alpha is 0.5, and at
  // 1 it is 0.
  float alpha = life < 0.6f ? 1.0f : 1.0f - (life - 0.6f) / 0.4f;
  label->color.a = alpha;
  label->shadowColor.a = 0.8f * alpha;
}
