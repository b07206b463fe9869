// Keyboard and controller use of the screens: one button of the showing screen has the focus,
// the menu buttons move it and press it.
//
// A screen that can take the focus carries a FocusScope. Of the scopes showing, the one that
// came up last owns the focus (a pause screen over the HUD, the settings over the main menu);
// when the owner changes, its first button takes the focus. Its buttons, in the order the
// screen lists them (a nested scope's buttons are that scope's), are the ones that are live and
// interactable (and its sliders). "MenuUp", "MenuDown", "MenuLeft" and "MenuRight" move to the nearest button
// drawn that way (a sideways offset counts double); past the edge of the screen they wrap round
// to the farthest one the other way, or stop, as the scope says. Where no button lies off the
// line of the move (a single row or column), they go by the screen's order instead: Up and Left
// to the one before, Down and Right to the one after. "MenuPress" clicks the focused one. A
// slider takes the focus too; focused, Left and Right move its value by a tenth of its range.
// "MenuBack" (Esc, a controller's Back) presses the scope's back button, when it names one: a
// screen is left as its own Back button leaves it. A run's HUD has no scope, so in a run the
// same keys are the game's. A screen whose fade group keeps input from it (BlockedByFade: laid
// out but not shown yet, or held back) does not own the focus until it takes input.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace lh {

class Button;
class World;

class FocusScope : public Component {
 public:
  bool wrap = true;  // past the last button comes the first again (and back)
  Ref<Button> back;  // pressed by "MenuBack"; none: the key does nothing on this screen

  ~FocusScope() override;
  void Authored(Fields& f) override;

  // The scope that owns the focus in `world`, or nullptr when no scope shows.
  static FocusScope* Top(const World& world);
  // Its buttons and sliders in focus order.
  void Controls(std::vector<SceneObject*>& out) const;

 protected:
  void LiveChanged(bool live) override;

 private:
  uint64_t shownAt_ = 0;  // when it last came up, in a count of every scope's showings
};

class FocusNavigator {
 public:
  // Reads this frame's menu buttons and moves or presses; called once per frame (also while
  // the world is paused) after the frame steps, so a press opens the next screen in this frame
  // and that screen's first button is focused from the next.
  void Step(World& world);
  // The focused button's or slider's object, or nullptr (for drawing the ring).
  const SceneObject* Focused() const;

 private:
  // The index of the button a move in `dir` (a unit step on screen, y up) lands on.
  static size_t Move(World& world, const std::vector<SceneObject*>& buttons, size_t from, glm::vec2 dir, bool wrap);

  Ref<FocusScope> scope_;
  Ref<SceneObject> focused_;
  std::vector<SceneObject*> controls_;  // the scope's controls, gathered each frame into the same room
};

}  // namespace lh
