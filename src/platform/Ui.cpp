/*
 * Holds the widgets' value rules, the stripping of text markup and the path from a click to its
 * bound calls. The Authored methods pass fields by name to a Fields visitor, and those with
 * bounded values then force them back into range without running change calls. The setters for
 * fill, alpha and slider value apply the same limits at run time. A click must pass the checks in
 * Button::Click, BlockedByFade among them, before the shared listener and then the button's own
 * calls run.
 */
#include "platform/Ui.h"

#include <algorithm>
#include <cmath>

#include "platform/Assets.h"
#include "platform/SceneObject.h"

namespace lh {

void Canvas::Authored(Fields& f) { LH_FIELDS(f, referenceSize, sortingOrder); }

void UIRect::Authored(Fields& f) { LH_FIELDS(f, anchorMin, anchorMax, pivot, position, size); }

void TextLabel::Authored(Fields& f) { LH_FIELDS(f, text, fontSize, color, align, bold, shadowColor, shadowOffset); }

std::string RichTextLabel::PlainText() const {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      size_t close = text.find('>', i);
      if (close != std::string::npos) {
        std::string_view tag(text.data() + i + 1, close - i - 1);
        // Dropping the leading slash lets one test match opening and closing tags alike.
        if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
        // Only known tags are markup; anything else is text ("a < b").
        if (tag == "b" || tag == "i" || tag.starts_with("color") || tag.starts_with("size")) {
          // Stops on the '>' itself, because the loop's ++i then steps past it.
          i = close;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

void Image::Authored(Fields& f) {
  LH_FIELDS(f, sprite, color, fillMethod);
  f("fillAmount", fillAmount_);
  LH_FIELDS(f, preserveAspect, sliceCorner, ringWidth);
  fillAmount_ = std::clamp(fillAmount_, 0.0f, 1.0f);
}

// std::clamp needs min_ <= max_, which SetRange and Authored both establish first. With whole
// numbers in a range of 0 to 10, 3.6 becomes 4.
float Slider::Clamp(float v) const {
  v = std::clamp(v, min_, max_);
  return wholeNumbers_ ? std::round(v) : v;
}

void Slider::SetValue(float value) {
  float v = Clamp(value);
  // Compares the clamped value: at 1 in a range of 0 to 1, setting 5 calls nothing.
  if (v == value_) return;
  value_ = v;
  for (const OperationCall& call : onValueChanged) call.Invoke(OpArg(value_));
}

void Slider::SetRange(float min, float max) {
  min_ = std::min(min, max);
  max_ = std::max(min, max);
  // Fits the old value to the new bounds, which may call onValueChanged: 1 becomes 0.5 when the
  // range shrinks to 0 to 0.5.
  SetValue(value_);
}

// A range of zero width gives 0 instead of a division by zero; 3 in a range of 2 to 6 gives 0.25.
float Slider::NormalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::Authored(Fields& f) {
  f("minValue", min_);
  f("maxValue", max_);
  f("wholeNumbers", wholeNumbers_);
  f("value", value_);
  LH_FIELDS(f, interactable, onValueChanged, trackColor, fillColor, handleColor, trackSprite, fillSprite, handleSprite);
  if (max_ < min_) std::swap(min_, max_);
  value_ = Clamp(value_);
}

void FadeGroup::SetAlpha(float alpha) { alpha_ = std::clamp(alpha, 0.0f, 1.0f); }

void FadeGroup::Authored(Fields& f) {
  f("alpha", alpha_);
  LH_FIELDS(f, interactable);
  alpha_ = std::clamp(alpha_, 0.0f, 1.0f);
}

namespace {
std::function<void(const Button&)>& ClickListener() {
  static std::function<void(const Button&)> listener;
  return listener;
}
}  // namespace

void Button::SetClickListener(std::function<void(const Button&)> listener) { ClickListener() = std::move(listener); }

bool BlockedByFade(const SceneObject& object) {
  // One blocking group on the way to the root is enough; an open group nearer the object cannot
  // lift it.
  for (const SceneObject* o = &object; o; o = o->Parent())
    if (const FadeGroup* group = o->GetComponent<FadeGroup>(); group && (!group->interactable || group->Alpha() <= 0.0f))
      return true;
  return false;
}

void Button::Click() {
  if (!interactable || !IsLive() || BlockedByFade(Object())) return;
  if (clickSound && ClickListener()) ClickListener()(*this);
  // A call may destroy this button: work from a copy.
  std::vector<OperationCall> calls = onClick;
  for (const OperationCall& call : calls) call.Invoke();
}

void Button::Authored(Fields& f) {
  LH_FIELDS(f, onClick, interactable, normalColor, hoverColor, pressedColor, disabledColor, pressedScale, clickSound);
  pressedScale = std::clamp(pressedScale, 0.5f, 1.0f);
}

}  // namespace lh
