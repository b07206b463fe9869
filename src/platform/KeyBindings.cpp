/*
 * Turns key and controller-button names into input by searching the tables a game has set. One
 * process-wide copy of those tables serves the lookups, and ApplyKey and ApplyControllerButton
 * feed what the run's table and the menus' table each give for the name. Until a game calls Set
 * the tables are empty and a lookup finds nothing.
 */
#include "platform/KeyBindings.h"

#include <algorithm>
#include <cctype>

#include "platform/Input.h"

namespace lh {
namespace {

constinit InputBindings current{};

bool SameName(std::string_view a, std::string_view b) {
  // The length test comes first because std::equal reads as many characters of b as a has. The
  // casts matter because tolower is undefined for a negative char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// When a name is listed twice in one table, the first entry wins.
std::optional<KeyAction> Find(std::span<const Binding> table, std::string_view name) {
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

const InputBindings& InputBindings::Current() { return current; }

void InputBindings::Set(const InputBindings& bindings) { current = bindings; }

void KeyAction::Apply(Input& input) const {
  if (kind == Kind::PressButton)
    input.PressButton(button);
  else
    input.ReleaseMouseButton(mouseButton);
}

std::optional<KeyAction> ActionForKey(std::string_view keyName) { return Find(current.keys, keyName); }

std::optional<KeyAction> ActionForControllerButton(std::string_view buttonName) {
  return Find(current.controllerButtons, buttonName);
}

std::optional<KeyAction> MenuActionForKey(std::string_view keyName) { return Find(current.menuKeys, keyName); }

std::optional<KeyAction> MenuActionForControllerButton(std::string_view buttonName) {
  return Find(current.menuControllerButtons, buttonName);
}

bool ApplyKey(std::string_view keyName, Input& input) {
  return ApplyAll(input, ActionForKey(keyName), MenuActionForKey(keyName));
}

bool ApplyControllerButton(std::string_view buttonName, Input& input) {
  return ApplyAll(input, ActionForControllerButton(buttonName), MenuActionForControllerButton(buttonName));
}

}  // namespace lh
