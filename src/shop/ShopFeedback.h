// What the two shop screens share to answer a press: a short sound, and a price that says
// "not enough cash" by turning the refused colour and shaking sideways for a moment. A purchase
// that silently does nothing reads as a broken button.
#pragma once

#include <glm/glm.hpp>

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace shop_feedback {

// The shop palette: a price the player can pay, one too dear (or not for sale), one refused.
inline constexpr lh::Color kAffordable{1.0f, 0.878f, 0.4f, 1.0f};    // #FFE066
inline constexpr lh::Color kUnaffordable{0.541f, 0.58f, 0.659f, 1.0f};  // #8A94A8
inline constexpr lh::Color kRefused{1.0f, 0.478f, 0.439f, 1.0f};        // #FF7A70
inline constexpr lh::Color kGood{0.486f, 0.949f, 0.604f, 1.0f};         // #7CF29A

// Plays `clip` once at its own pitch when sound effects are on. Unlike the game's sounds it
// draws no random number, so browsing the shops leaves a run's rolls as they were.
void Play(lh::AudioChannel* channel, const lh::SoundRef& clip);

// Sets an object's active flag only when it differs (a change runs hooks).
void SetActive(lh::SceneObject* object, bool active);

// The object of `parent`'s child at `name`, or null (also for no parent).
inline lh::SceneObject* Child(const lh::Transform* parent, std::string_view name) {
  const lh::Transform* child = parent ? parent->Find(name) : nullptr;
  return child ? &child->Object() : nullptr;
}

// That child's component of type T, or null.
template <class T>
T* ChildComponent(const lh::Transform* parent, std::string_view name) {
  lh::SceneObject* child = Child(parent, name);
  return child ? child->GetComponent<T>() : nullptr;
}

}  // namespace shop_feedback

// The shake of one price label.
class PriceShake {
 public:
  static constexpr float kSeconds = 0.45f;  // how long the refusal shows
  static constexpr float kPixels = 14.0f;   // reference pixels to each side at the start
  static constexpr float kHertz = 9.0f;     // swings per second

  // The label's rectangle and where it rests; a label without one only changes colour.
  void Bind(lh::TextLabel* label);
  void Start() { left_ = kSeconds; }
  // Moves the label for this frame; true while the refusal shows.
  bool Update(float dt);
  bool Running() const { return left_ > 0.0f; }

 private:
  lh::Ref<lh::UIRect> rect_;
  glm::vec2 home_{0.0f};
  float left_ = 0.0f;
};
