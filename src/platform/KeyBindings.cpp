#include "platform/KeyBindings.h"

#include <algorithm>
#include <cctype>

#include "platform/Input.h"

namespace lh {
namespace {

struct Binding {
  std::string_view name;
  KeyAction action;
};

constexpr KeyAction kJump{KeyAction::Kind::PressButton, "Jump"};
constexpr KeyAction kSuperJump{KeyAction::Kind::ReleaseMouseButton, "", 1};
constexpr KeyAction kFire{KeyAction::Kind::PressButton, "Fire1"};
constexpr KeyAction kPause{KeyAction::Kind::PressButton, "Pause"};
constexpr KeyAction kDrop{KeyAction::Kind::PressButton, "Drop"};

constexpr Binding kKeys[] = {
    {"Space", kJump},           {"Up", kJump},        {"W", kJump},          {"Left Shift", kSuperJump},
    {"Right Shift", kSuperJump}, {"Left Ctrl", kFire}, {"Right Ctrl", kFire}, {"Escape", kPause},
    {"P", kPause},
    {"Down", kDrop},            {"S", kDrop},
};
constexpr Binding kControllerButtons[] = {
    {"a", kJump}, {"b", kSuperJump}, {"x", kFire}, {"start", kPause},
    {"dpdown", kDrop},
};

constexpr KeyAction kMenuUp{KeyAction::Kind::PressButton, "MenuUp"};
constexpr KeyAction kMenuDown{KeyAction::Kind::PressButton, "MenuDown"};
constexpr KeyAction kMenuLeft{KeyAction::Kind::PressButton, "MenuLeft"};
constexpr KeyAction kMenuRight{KeyAction::Kind::PressButton, "MenuRight"};
constexpr KeyAction kMenuPress{KeyAction::Kind::PressButton, "MenuPress"};
constexpr KeyAction kMenuBack{KeyAction::Kind::PressButton, "MenuBack"};

constexpr Binding kMenuKeys[] = {
    {"Up", kMenuUp},       {"Down", kMenuDown},     {"Left", kMenuLeft},      {"Right", kMenuRight},
    {"Return", kMenuPress}, {"Keypad Enter", kMenuPress}, {"Space", kMenuPress}, {"Escape", kMenuBack},
};
constexpr Binding kMenuControllerButtons[] = {
    {"dpup", kMenuUp}, {"dpdown", kMenuDown}, {"dpleft", kMenuLeft}, {"dpright", kMenuRight}, {"a", kMenuPress},
    {"back", kMenuBack},
};

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

template <size_t N>
std::optional<KeyAction> Find(const Binding (&table)[N], std::string_view name) {
  for (const Binding& b : table)
    if (SameName(b.name, name)) return b.action;
  return std::nullopt;
}

// Feeds the game's action and the menus' action of one key, those it has.
bool ApplyAll(Input& input, std::optional<KeyAction> game, std::optional<KeyAction> menu) {
  if (game) game->Apply(input);
  if (menu) menu->Apply(input);
  return game || menu;
}

}  // namespace

void KeyAction::Apply(Input& input) const {
  if (kind == Kind::PressButton)
    input.PressButton(button);
  else
    input.ReleaseMouseButton(mouseButton);
}

std::optional<KeyAction> ActionForKey(std::string_view keyName) { return Find(kKeys, keyName); }

std::optional<KeyAction> ActionForControllerButton(std::string_view buttonName) {
  return Find(kControllerButtons, buttonName);
}

std::optional<KeyAction> MenuActionForKey(std::string_view keyName) { return Find(kMenuKeys, keyName); }

std::optional<KeyAction> MenuActionForControllerButton(std::string_view buttonName) {
  return Find(kMenuControllerButtons, buttonName);
}

bool ApplyKey(std::string_view keyName, Input& input) {
  return ApplyAll(input, ActionForKey(keyName), MenuActionForKey(keyName));
}

bool ApplyControllerButton(std::string_view buttonName, Input& input) {
  return ApplyAll(input, ActionForControllerButton(buttonName), MenuActionForControllerButton(buttonName));
}

}  // namespace lh
