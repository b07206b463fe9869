/*
 * Builds constant tables that tie keys and controller buttons to actions, and bundles them with a
 * swipe action and a pause action into kControls. Play and menus have separate tables, so one key
 * can mean two things: Up is a jump in the first and MenuUp in the second. GameControls hands out
 * the bundle, and UseGameControls installs it in the engine.
 */
#include "gameflow/GameControls.h"

namespace {

using lh::Binding;
using lh::KeyAction;

constexpr KeyAction kJump{KeyAction::Kind::PressButton, "Jump"};
// Carries a mouse button number where the others carry a button name, so the shift keys and
// controller b act as that button's release.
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

// Escape goes back here but pauses in kKeys, and Space presses instead of jumping.
constexpr Binding kMenuKeys[] = {
    {"Up", kMenuUp},       {"Down", kMenuDown},     {"Left", kMenuLeft},      {"Right", kMenuRight},
    {"Return", kMenuPress}, {"Keypad Enter", kMenuPress}, {"Space", kMenuPress}, {"Escape", kMenuBack},
};
constexpr Binding kMenuControllerButtons[] = {
    {"dpup", kMenuUp}, {"dpdown", kMenuDown}, {"dpleft", kMenuLeft}, {"dpright", kMenuRight}, {"a", kMenuPress},
    {"back", kMenuBack},
};

// A swipe down on a touch screen is the drop, as Down is on the keyboard; a player gone (the
// window's focus lost, the page hidden) finds the game paused.
const lh::InputBindings kControls{kKeys, kControllerButtons, kMenuKeys, kMenuControllerButtons, kDrop, kPause};

}  // namespace

// The table has static storage, so the reference stays valid while the program runs.
const lh::InputBindings& GameControls() { return kControls; }

void UseGameControls() { lh::InputBindings::Set(kControls); }
