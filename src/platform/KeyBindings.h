// What a key, a controller button or a touch gesture does is the game's to say: it hands the
// engine one table (InputBindings) of names to actions, and the engine only looks names up and
// feeds the actions, the same way for every backend and for scripted input, so a script's
// "key Escape" is the real Escape key. Keys are named as SDL names them ("Space", "Left Shift",
// "Escape", "W"), buttons as SDL's controller strings ("a", "start"); both compared without
// regard to case.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace lh {

class Input;

struct KeyAction {
  enum class Kind { PressButton, ReleaseMouseButton } kind;
  std::string_view button;  // PressButton: the named button the game reads (Input::ButtonDown)
  int mouseButton = 0;      // ReleaseMouseButton: the mouse button released

  // Feeds the action into the game's input.
  void Apply(Input& input) const;
};

struct Binding {
  std::string_view name;  // the key's or the controller button's name
  KeyAction action;
};

// The game's table. A key may be in both a run's and the screens' lists (Space jumps in a run
// and presses on a screen): a backend feeds both of its actions. The screens' named buttons are
// the ones FocusNavigator.h reads. The spans must outlive their use (a game's constant tables).
struct InputBindings {
  std::span<const Binding> keys;
  std::span<const Binding> controllerButtons;
  std::span<const Binding> menuKeys;
  std::span<const Binding> menuControllerButtons;
  // Pressed by a single finger's swipe down (PointerRouter.h); none: a swipe is only a gesture.
  std::optional<KeyAction> swipeDown;
  // Pressed when the game loses the player (the window's focus lost, the page hidden) while it
  // plays on; none: nothing is pressed.
  std::optional<KeyAction> focusLost;

  // The table in use, process-wide like the class registry; empty until a game sets one.
  static const InputBindings& Current();
  // Takes the table (a copy of the spans, not of what they point at) for every lookup after.
  static void Set(const InputBindings& bindings);
};

std::optional<KeyAction> ActionForKey(std::string_view keyName);
std::optional<KeyAction> ActionForControllerButton(std::string_view buttonName);
std::optional<KeyAction> MenuActionForKey(std::string_view keyName);
std::optional<KeyAction> MenuActionForControllerButton(std::string_view buttonName);
// Feeds every action of a key (the game's and the menus'); false when it has none.
bool ApplyKey(std::string_view keyName, Input& input);
bool ApplyControllerButton(std::string_view buttonName, Input& input);

}  // namespace lh
