/*
 * Plays shop sounds and runs the shake of a refused price. Bind records where the label rests, and
 * Update then offsets it from that point until the time left runs out.
 */
#include "shop/ShopFeedback.h"

#include <cmath>
#include <numbers>

#include "platform/SceneObject.h"
#include "ui/UIManager.h"

namespace shop_feedback {

void Play(lh::AudioChannel* channel, const lh::SoundRef& clip) {
  if (!channel || !clip || !UIManager::soundOnOff) return;
  channel->clip = clip;
  channel->SetPitch(1.0f);
  channel->Play();
}

void SetActive(lh::SceneObject* object, bool active) {
  if (object && object->ActiveSelf() != active) object->SetActive(active);
}

}  // namespace shop_feedback

void PriceShake::Bind(lh::TextLabel* label) {
  // Bind while the label is at rest, as its current position becomes the home that each swing is
  // measured from.
  rect_ = label ? label->Object().GetComponent<lh::UIRect>() : nullptr;
  if (rect_) home_ = rect_->position;
  left_ = 0.0f;
}

bool PriceShake::Update(float dt) {
  if (left_ <= 0.0f) return false;
  // Clamping to 0 makes the last step's fade exactly 0, which puts the label back home.
  left_ = std::max(0.0f, left_ - dt);
  if (lh::UIRect* r = rect_.Get()) {
    // A swing that dies away, ending where it rests.
    float fade = left_ / kSeconds;
    float swing = std::sin((kSeconds - left_) * kHertz * 2.0f * std::numbers::pi_v<float>);
    r->position = home_ + glm::vec2(kPixels * fade * swing, 0.0f);
  }
  return left_ > 0.0f;
}
