// Turns raw pointer events (mouse buttons and fingers) into clicks on buttons, slider drags
// and the game's taps. Backend-neutral: a backend translates its own events into
// PointerEvents in UI reference pixels, with its own timestamps, and feeds them here.
//
// A gesture is one mouse button from press to release, or the fingers on the screen from the
// first one down to the last one up. Where a gesture began decides what it is:
// - Begun on a control (a button or slider that is live, shown and interactable): it works
//   that control and nothing else. A primary press or a single finger clicks a button when it
//   is released over the same button, and drags a slider to the pointer. Released anywhere
//   else it does nothing. It is never a tap of either kind, wherever it ends.
// - Begun elsewhere: it belongs to the game, even when released over a control. The primary
//   mouse button or a single finger is a tap (mouse button 0 released); the secondary button,
//   or two or more fingers lifted at most kTwoFingerTapMs after the first one touched, is a
//   secondary tap (mouse button 1 released). Fingers held longer do nothing. A single finger
//   that moves down at least kSwipeDistance (mostly downwards) within kSwipeMs of touching is
//   a swipe down: the game's swipe-down action (InputBindings::swipeDown, KeyBindings.h) is
//   fed as it crosses that distance, and the gesture is then over for the game (its release
//   is no tap, a second finger no secondary tap), also when the game binds no action to it.
// A release whose press the router never saw belongs to no gesture and does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Ref.h"

namespace lh {

class Input;
class SceneObject;
class UiLayout;

struct PointerEvent {
  enum class Phase : uint8_t { Down, Move, Up };
  enum class Device : uint8_t { Mouse, Touch };
  Phase phase = Phase::Down;
  Device device = Device::Mouse;
  int64_t id = 0;        // mouse: the button (PointerRouter::kPrimary or kSecondary); touch: the finger
  glm::vec2 at{0.0f};    // UI reference pixels (1920x1080, y up)
  uint32_t timeMs = 0;   // on the backend's clock; only differences matter (wrap-around is fine)
};

class PointerRouter {
 public:
  static constexpr int64_t kPrimary = 0, kSecondary = 1;
  static constexpr uint32_t kTwoFingerTapMs = 400;
  static constexpr float kSwipeDistance = 120.0f;  // UI reference pixels
  static constexpr uint32_t kSwipeMs = 500;

  // Routes one event against the UI as last laid out: clicks buttons, sets sliders and feeds
  // taps to `input`. Button and slider calls run from inside this call. Returns true when the
  // event ended a swallowed gesture.
  bool Handle(const PointerEvent& event, const UiLayout& layout, Input& input);

  // While on, every gesture that begins is swallowed: it works no control and makes no tap.
  // What ending one means is the caller's business (the desktop plays on after a pause).
  void SetSwallowing(bool on) { swallowing_ = on; }
  bool Swallowing() const { return swallowing_; }
  // Gestures in progress end without any effect (a pause interrupts a press).
  void CancelGestures();

  // The control under the mouse (fingers do not hover), and the one a press in progress
  // began on, for drawing them lit and pressed; nullptr when there is none.
  const SceneObject* Hovered() const { return hovered_.Get(); }
  const SceneObject* Pressed() const;

 private:
  enum class Fate : uint8_t { Live, Swallowed, Cancelled };
  struct Gesture {
    bool active = false;
    Fate fate = Fate::Live;
    // Kept apart from `control`: a gesture begun on a control stays the control's even when
    // the control is destroyed before the release.
    bool onControl = false;
    Ref<SceneObject> control;
    uint32_t startMs = 0;
    glm::vec2 startAt{0.0f};
    bool swiped = false;
  };

  void Begin(Gesture& g, glm::vec2 at, uint32_t timeMs, const UiLayout& layout);
  // Ends a gesture; only a live one has an effect.
  Fate End(Gesture& g);
  void ClickIfOver(const Gesture& g, glm::vec2 at, const UiLayout& layout, Input& input);
  bool HandleMouse(const PointerEvent& e, const UiLayout& layout, Input& input);
  bool HandleTouch(const PointerEvent& e, const UiLayout& layout, Input& input);
  // Whether the touch gesture, its finger now at the event's place, has just become a swipe
  // down; if so feeds the game's swipe-down action (once per gesture).
  bool Swipe(Gesture& g, const PointerEvent& e, Input& input);

  Gesture mouse_[2];  // by button
  Gesture touch_;
  std::vector<int64_t> fingers_;  // down now, in the order they touched
  size_t mostFingers_ = 0;  // of the touch gesture in progress
  Ref<SceneObject> hovered_;
  bool swallowing_ = false;
};

}  // namespace lh
