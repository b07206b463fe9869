/*
 * Follows each gesture from press to release and turns it into slider movement, a click, a tap or
 * a swipe. The press notes the control beneath it, moves drag that control or test for a swipe,
 * and the release ends the gesture before acting on a copy of it. Each of the two mouse buttons
 * has its own gesture, while all fingers share one that lasts until the last is lifted. Swallowed
 * and cancelled gestures are still tracked to their release, so that it is matched with its press.
 */
#include "platform/PointerRouter.h"

#include <algorithm>
#include <cmath>

#include "platform/Input.h"
#include "platform/KeyBindings.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"

namespace lh {
namespace {

SceneObject* ControlAt(const UiLayout& layout, glm::vec2 at) {
  const UiNode* node = layout.ControlAt(at);
  return node ? node->object : nullptr;
}

// A slider under a press follows the pointer across its width.
void Drag(SceneObject* object, glm::vec2 at, const UiLayout& layout, Input& input) {
  Slider* slider = object ? object->GetComponent<Slider>() : nullptr;
  const UiNode* node = object ? layout.NodeOf(*object) : nullptr;
  // Callers pass whatever was pressed, null included; what is not a slider stops here. The width
  // test also prevents a division by zero.
  if (!slider || !node || node->box.Size().x <= 0.0f) return;
  // With a box from x 100 to 300, a pointer at 150 gives 0.25, which on a range of 0 to 8 is 2.
  // Beyond either edge the value stays at that end.
  float t = std::clamp((at.x - node->box.min.x) / node->box.Size().x, 0.0f, 1.0f);
  float before = slider->Value();
  slider->SetValue(slider->MinValue() + t * (slider->MaxValue() - slider->MinValue()));
  // Compares what the slider settled on, so a movement that leaves its value unchanged is not
  // noted.
  if (slider->Value() != before) input.NoteSlide(*object, slider->Value());
}

}  // namespace

bool PointerRouter::Handle(const PointerEvent& event, const UiLayout& layout, Input& input) {
  return event.device == PointerEvent::Device::Mouse ? HandleMouse(event, layout, input)
                                                     : HandleTouch(event, layout, input);
}

void PointerRouter::CancelGestures() {
  for (Gesture* g : {&mouse_[0], &mouse_[1], &touch_}) {
    // A swallowed gesture keeps its fate, so its release still makes Handle return true. The
    // gesture stays active until that release.
    if (g->active && g->fate == Fate::Live) g->fate = Fate::Cancelled;
    g->control.Reset();
  }
}

const SceneObject* PointerRouter::Pressed() const {
  if (const SceneObject* o = touch_.control.Get()) return o;
  return mouse_[kPrimary].control.Get();
}

void PointerRouter::Begin(Gesture& g, glm::vec2 at, uint32_t timeMs, const UiLayout& layout) {
  g = Gesture{};
  g.active = true;
  g.startMs = timeMs;
  g.startAt = at;
  // Returns before the control lookup: with no control recorded, later moves have nothing to drag.
  if (swallowing_) {
    g.fate = Fate::Swallowed;
    return;
  }
  SceneObject* control = ControlAt(layout, at);
  g.onControl = control != nullptr;
  g.control = control;
}

PointerRouter::Fate PointerRouter::End(Gesture& g) {
  Fate fate = g.active ? g.fate : Fate::Cancelled;  // no press seen: nothing to end
  g.active = false;
  g.control.Reset();
  return fate;
}

void PointerRouter::ClickIfOver(const Gesture& g, glm::vec2 at, const UiLayout& layout, Input& input) {
  SceneObject* control = g.control.Get();
  // The handle is empty if the control was destroyed during the press, and then nothing is
  // clicked.
  if (!control || ControlAt(layout, at) != control) return;
  if (Button* button = control->GetComponent<Button>()) {
    // Noted before Click, because the button's handler may destroy the object.
    input.NoteClick(*control);
    button->Click();
  }
}

bool PointerRouter::HandleMouse(const PointerEvent& e, const UiLayout& layout, Input& input) {
  hovered_ = ControlAt(layout, e.at);
  if (e.phase == PointerEvent::Phase::Move) {
    if (mouse_[kPrimary].active) Drag(mouse_[kPrimary].control.Get(), e.at, layout, input);
    return false;
  }
  if (e.id != kPrimary && e.id != kSecondary) return false;  // other buttons are not the game's
  // The check above keeps the id within the two-element array.
  Gesture& g = mouse_[e.id];
  if (e.phase == PointerEvent::Phase::Down) {
    Begin(g, e.at, e.timeMs, layout);
    if (e.id == kPrimary) Drag(g.control.Get(), e.at, layout, input);
    return false;
  }
  // End resets the control handle, so the release needs this copy.
  Gesture ended = g;
  if (Fate fate = End(g); fate != Fate::Live) return fate == Fate::Swallowed;
  if (ended.onControl) {
    if (e.id == kPrimary) ClickIfOver(ended, e.at, layout, input);
  } else {
    input.ReleaseMouseButton(e.id == kPrimary ? 0 : 1);
  }
  return false;
}

bool PointerRouter::Swipe(Gesture& g, const PointerEvent& e, Input& input) {
  if (mostFingers_ != 1 || g.swiped || g.onControl || g.fate != Fate::Live) return false;
  glm::vec2 moved = e.at - g.startAt;  // y is up: down is negative
  bool quick = e.timeMs - g.startMs <= kSwipeMs;
  // y is up, so a fall from 800 to 650 gives 150, enough for a swipe if it is quick and x moved by
  // less than 150.
  if (!quick || -moved.y < kSwipeDistance || -moved.y <= std::abs(moved.x)) return false;
  g.swiped = true;
  if (const auto& action = InputBindings::Current().swipeDown) action->Apply(input);
  return true;
}

bool PointerRouter::HandleTouch(const PointerEvent& e, const UiLayout& layout, Input& input) {
  auto finger = std::find(fingers_.begin(), fingers_.end(), e.id);
  switch (e.phase) {
    case PointerEvent::Phase::Down:
      if (finger != fingers_.end()) return false;  // already down: the backend repeated itself
      if (fingers_.empty()) {
        Begin(touch_, e.at, e.timeMs, layout);
        // Reset for the new gesture; the push below raises it to 1.
        mostFingers_ = 0;
        Drag(touch_.control.Get(), e.at, layout, input);
      }
      fingers_.push_back(e.id);
      mostFingers_ = std::max(mostFingers_, fingers_.size());
      return false;
    case PointerEvent::Phase::Move:
      if (finger == fingers_.end()) return false;
      // The peak count does not fall when a finger lifts, so after a second touch the slider stays
      // put even if one finger remains.
      if (mostFingers_ == 1 && touch_.active) Drag(touch_.control.Get(), e.at, layout, input);
      Swipe(touch_, e, input);
      return false;
    case PointerEvent::Phase::Up:
      break;
  }
  if (finger == fingers_.end()) return false;
  fingers_.erase(finger);
  // What the gesture was is decided only when the last finger is up, whatever the order of
  // lifting.
  if (!fingers_.empty()) return false;
  Gesture ended = touch_;
  if (Fate fate = End(touch_); fate != Fate::Live) return fate == Fate::Swallowed;
  // Tried again at the release point, since a fast flick may cross the distance with no Move event
  // beyond it.
  if (ended.swiped || Swipe(ended, e, input)) {
    // A swipe down is only the swipe's action.
  } else if (mostFingers_ >= 2) {
    // Unsigned difference: right across a wrap of the backend's clock too.
    bool quick = e.timeMs - ended.startMs <= kTwoFingerTapMs;
    if (!ended.onControl && quick) input.ReleaseMouseButton(1);
  } else if (ended.onControl) {
    ClickIfOver(ended, e.at, layout, input);
  } else {
    input.ReleaseMouseButton(0);
  }
  return false;
}

}  // namespace lh
