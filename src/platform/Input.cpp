/*
 * Buttons and mouse releases pass through two stages: the feeding methods fill the pending set,
 * and BeginFrame moves it into the frame set that ButtonDown and MouseButtonUp read, so an event
 * lasts one frame. Axes skip the stages and change at once.
 */
#include "platform/Input.h"

#include <algorithm>

namespace lh {

bool Input::ButtonDown(std::string_view name) const {
  return std::find(frameButtons_.begin(), frameButtons_.end(), name) != frameButtons_.end();
}

bool Input::MouseButtonUp(int button) const {
  return button >= 0 && button < kMouseButtons && frameMouseUp_[button];
}

float Input::Axis(std::string_view name) const {
  for (auto& [axis, value] : axes_)
    if (axis == name) return value;
  return 0.0f;
}

void Input::PressButton(std::string_view name) {
  if (recorder_) recorder_->Pressed(name);
  if (std::find(pendingButtons_.begin(), pendingButtons_.end(), name) == pendingButtons_.end())
    pendingButtons_.emplace_back(name);
}

void Input::ReleaseMouseButton(int button) {
  if (recorder_ && button >= 0 && button < kMouseButtons) recorder_->Released(button);
  if (button >= 0 && button < kMouseButtons) pendingMouseUp_[button] = true;
}

void Input::SetAxis(std::string_view name, float value) {
  // The recorder hears the value before the clamp, so 1.5 is recorded as 1.5 and stored as 1.
  if (recorder_) recorder_->AxisSet(name, value);
  value = std::clamp(value, -1.0f, 1.0f);
  for (auto& [axis, v] : axes_) {
    if (axis == name) {
      v = value;
      return;
    }
  }
  axes_.emplace_back(std::string(name), value);
}

void Input::BeginFrame() {
  // Swap keeps both vectors' capacity: no allocation in the steady state.
  frameButtons_.swap(pendingButtons_);
  // After the swap this holds last frame's names, which would otherwise come back.
  pendingButtons_.clear();
  for (int i = 0; i < kMouseButtons; ++i) {
    frameMouseUp_[i] = pendingMouseUp_[i];
    pendingMouseUp_[i] = false;
  }
}

}  // namespace lh
