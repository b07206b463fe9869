// The one table of keys and controller buttons, read with the names SDL really gives them
// (the desktop backend looks actions up by SDL's name of the key pressed).
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/Input.h"
#include "platform/KeyBindings.h"

namespace {

// Checks the input bindings from SDL's own codes to their effect: each code is turned into SDL's
// name for it, the name is looked up as an action, and the action is applied to a fresh input. One
// frame later, just the expected button may be down or the expected mouse button released.
struct Expected {
  const char* pressed;  // a named button pressed, or nullptr
  int released;         // a mouse button released, or -1
};

void ExpectAction(std::optional<lh::KeyAction> action, Expected e, const std::string& what) {
  // A failed assertion leaves only this helper, so the null action is never dereferenced and the
  // caller's loop goes on to the next key.
  ASSERT_TRUE(action) << what << " does nothing";
  lh::Input input;
  action->Apply(input);
  input.BeginFrame();
  // Unexpected presses fail too: with a null `pressed`, as for Left Shift, all four must be up.
  for (const char* button : {"Jump", "Fire1", "Pause", "Drop"})
    EXPECT_EQ(input.ButtonDown(button), e.pressed && std::string(e.pressed) == button) << what << ": " << button;
  // -1 equals no index, so Space must release no mouse button, while 1 allows button 1 alone.
  for (int m = 0; m < lh::Input::kMouseButtons; ++m) EXPECT_EQ(input.MouseButtonUp(m), m == e.released) << what;
}

TEST(SdlKeyBindings, EveryKeyOfTheControlsDoesItsActionUnderItsSdlName) {
  const std::pair<SDL_Keycode, Expected> keys[] = {
      {SDLK_SPACE, {"Jump", -1}},      {SDLK_UP, {"Jump", -1}},         {SDLK_w, {"Jump", -1}},
      {SDLK_LSHIFT, {nullptr, 1}},     {SDLK_RSHIFT, {nullptr, 1}},     {SDLK_LCTRL, {"Fire1", -1}},
      {SDLK_RCTRL, {"Fire1", -1}},     {SDLK_ESCAPE, {"Pause", -1}},    {SDLK_p, {"Pause", -1}},
      {SDLK_DOWN, {"Drop", -1}},       {SDLK_s, {"Drop", -1}},
  };
  for (auto& [key, expected] : keys) ExpectAction(lh::ActionForKey(SDL_GetKeyName(key)), expected, SDL_GetKeyName(key));

  const std::pair<SDL_GameControllerButton, Expected> buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, {"Jump", -1}},
      {SDL_CONTROLLER_BUTTON_B, {nullptr, 1}},
      {SDL_CONTROLLER_BUTTON_X, {"Fire1", -1}},
      {SDL_CONTROLLER_BUTTON_START, {"Pause", -1}},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {"Drop", -1}},
  };
  for (auto& [button, expected] : buttons) {
    const char* name = SDL_GameControllerGetStringForButton(button);
    ExpectAction(lh::ActionForControllerButton(name), expected, name);
  }
}

TEST(SdlKeyBindings, NamesMatchWithoutRegardToCaseAndOtherKeysDoNothing) {
  ExpectAction(lh::ActionForKey("escape"), {"Pause", -1}, "escape");
  ExpectAction(lh::ActionForKey("LEFT SHIFT"), {nullptr, 1}, "LEFT SHIFT");
  // Names must match whole: "Escape2" runs past a bound name, and "Spac" and "Left" stop short of
  // one.
  for (const char* name : {"", "Q", "F11", "Left", "Escape2", "Spac"}) EXPECT_FALSE(lh::ActionForKey(name)) << name;
  EXPECT_FALSE(lh::ActionForControllerButton("y"));
}

}  // namespace
