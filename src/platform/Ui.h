// UI widgets, laid out on a canvas of 1920x1080 reference pixels and drawn over the world.
// Game code sets their values; the backend draws them and turns clicks into button calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ClassRegistry.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/EnumNames.h"

namespace lh {

// The root of a UI tree. Its children are laid out in reference pixels scaled to the window.
class Canvas : public Component {
 public:
  glm::vec2 referenceSize{1920.0f, 1080.0f};
  int32_t sortingOrder = 0;
  void Authored(Fields& f) override;
};

// Where a widget sits inside its parent's rectangle: anchors are fractions of the parent
// (0,0 bottom left, 1,1 top right), offset and size are reference pixels.
class UIRect : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 position{0.0f, 0.0f};  // of the pivot, from the anchors
  glm::vec2 size{100.0f, 100.0f};  // added to the anchored span
  void Authored(Fields& f) override;
};

enum class TextAlign : int32_t { Left, Center, Right };
LH_ENUM_NAMES(TextAlign, {TextAlign::Left, "Left"}, {TextAlign::Center, "Center"}, {TextAlign::Right, "Right"})

// Plain text.
class TextLabel : public Component {
 public:
  std::string text;
  float fontSize = 36.0f;  // reference pixels
  Color color = colors::kWhite;
  TextAlign align = TextAlign::Center;
  bool bold = false;
  // A copy drawn first, offset and in this colour, so text reads over any background
  // (alpha 0: none). Offset in reference pixels, y up.
  Color shadowColor{0.0f, 0.0f, 0.0f, 0.0f};
  glm::vec2 shadowOffset{0.0f, -4.0f};
  void Authored(Fields& f) override;
};

// Text with markup: <color=#RRGGBB>, <b>, <i>, <size=N> and their closing tags.
class RichTextLabel : public TextLabel {
 public:
  // The text with every tag taken out, as a reader sees it.
  std::string PlainText() const;
};

enum class FillMethod : int32_t { None, Horizontal, Vertical, Radial };
LH_ENUM_NAMES(FillMethod, {FillMethod::None, "None"}, {FillMethod::Horizontal, "Horizontal"},
              {FillMethod::Vertical, "Vertical"}, {FillMethod::Radial, "Radial"})

class Image : public Component {
 public:
  SpriteRef sprite;  // a plain rectangle when empty
  Color color = colors::kWhite;
  FillMethod fillMethod = FillMethod::None;
  bool preserveAspect = false;
  // Reference pixels; above 0 the picture is drawn nine-sliced: its outer thirds become corners
  // and edges of this size that keep their shape however the rectangle stretches (rounded
  // panels and buttons). 0 stretches the whole picture.
  float sliceCorner = 0.0f;
  // Reference pixels; above 0 a radial fill is drawn as a ring this thick along the inside of
  // the rectangle, in the colour, with smooth edges and round ends (the sprite unused), in place
  // of a pie.
  float ringWidth = 0.0f;

  // How much of the picture shows, from 0 to 1 (for fill methods other than None).
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);

  void Authored(Fields& f) override;

 private:
  float fillAmount_ = 1.0f;
};

// A value in a range that the player can drag. Its value always stays in the range.
class Slider : public Component {
 public:
  std::vector<OperationCall> onValueChanged;  // called with the new value
  bool interactable = true;
  Color trackColor{0.2f, 0.2f, 0.25f, 1.0f}, fillColor{0.3f, 0.7f, 1.0f, 1.0f}, handleColor = colors::kWhite;
  // Pictures tinted by the colours above; empty ones are drawn as plain shapes. The fill shows
  // the left part of its picture, up to the value.
  SpriteRef trackSprite, fillSprite, handleSprite;

  float Value() const { return value_; }
  // Clamps to the range (and to whole numbers when asked); calls onValueChanged when it changed.
  void SetValue(float value);
  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  void SetRange(float min, float max);
  // Where the value sits in the range, 0 to 1.
  float NormalizedValue() const;

  void Authored(Fields& f) override;

 private:
  float Clamp(float v) const;
  float value_ = 0.0f, min_ = 0.0f, max_ = 1.0f;
  bool wholeNumbers_ = false;
};

// Multiplies the alpha of everything below it; when not interactable, its buttons ignore clicks.
// At alpha 0 nothing below it shows, and nothing below it takes input either (BlockedByFade).
class FadeGroup : public Component {
 public:
  bool interactable = true;
  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha);
  void Authored(Fields& f) override;

 private:
  float alpha_ = 1.0f;
};

// Whether a fade group on `object` or above it keeps input from it: one that is not
// interactable, or see-through (alpha 0: a screen laid out but not shown yet). Buttons there
// neither click nor take the focus.
bool BlockedByFade(const SceneObject& object);

class Button : public Component {
 public:
  std::vector<OperationCall> onClick;
  bool interactable = true;
  Color normalColor = colors::kWhite, hoverColor{0.9f, 0.9f, 0.9f, 1.0f}, pressedColor{0.75f, 0.75f, 0.75f, 1.0f},
        disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
  // While pressed the button and everything on it are drawn this much smaller, about its
  // centre: a push a thumb can see around its own tip. 1 keeps the size.
  float pressedScale = 0.95f;
  // The click's sound: off for a button whose calls answer with a sound of their own (a
  // purchase that is made or refused).
  bool clickSound = true;

  // A click: every bound call in order (nothing when not interactable, not live or BlockedByFade). The click
  // listener hears a click of a button with clickSound first, however it was pressed (pointer,
  // keyboard focus, script).
  void Click();

  // The game's one listener to every click (its sound); empty for none.
  static void SetClickListener(std::function<void(const Button&)> listener);

  void Authored(Fields& f) override;
};

}  // namespace lh
