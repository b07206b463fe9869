// Which keyboard key and game-controller button does what in the game, in one table shared by
// every backend and by scripted input, so a script's "key Escape" is the real Escape key.
// Keys are named as SDL names them ("Space", "Left Shift", "Escape", "W"), buttons as SDL's
// controller strings ("a", "start"); both compared without regard to case.
#pragma once

#include <optional>
#include <string_view>

namespace lh {

class Input;

struct KeyAction {
  enum class Kind { PressButton, ReleaseMouseButton } kind;
  std::string_view button;  // PressButton: the named button ("Jump", "Fire1", "Pause", "Drop")
  int mouseButton = 0;      // ReleaseMouseButton: 1 is the super jump

  // Feeds the action into the game's input.
  void Apply(Input& input) const;
};

std::optional<KeyAction> ActionForKey(std::string_view keyName);
std::optional<KeyAction> ActionForControllerButton(std::string_view buttonName);

// The same keys and buttons on the screens: the named buttons "MenuUp", "MenuDown", "MenuLeft",
// "MenuRight" and "MenuPress" that move and press the focus, and "MenuBack" that leaves a screen
// (FocusNavigator.h). A key may be
// both (Space jumps in a run and presses on a screen); a backend feeds both of its actions.
std::optional<KeyAction> MenuActionForKey(std::string_view keyName);
std::optional<KeyAction> MenuActionForControllerButton(std::string_view buttonName);
// Feeds every action of a key (the game's and the menus'); false when it has none.
bool ApplyKey(std::string_view keyName, Input& input);
bool ApplyControllerButton(std::string_view buttonName, Input& input);

}  // namespace lh
