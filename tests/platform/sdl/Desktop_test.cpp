// The desktop window's events, pushed into SDL's queue on its dummy video driver (no display
// needed): keys go through the one key table, and losing the focus asks the game for a pause.
#include "platform/sdl/Desktop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "gameflow/GameControls.h"
#include "platform/KeyBindings.h"
#include "platform/UiLayout.h"
#include "platform/World.h"

namespace {

// Sets an environment variable for the scope, restoring it afterwards (child processes of
// later tests must not inherit it).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

void PushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDL_PushEvent(&e);
}

// A finger at a place given as fractions of the window (y down, as SDL gives them).
void PushFinger(uint32_t type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = 1;
  e.tfinger.x = x;
  e.tfinger.y = y;
  SDL_PushEvent(&e);
}

void PushWindowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  SDL_PushEvent(&e);
}

// A window on SDL's dummy video driver, with a world and a layout to pump its events into.
class SdlDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    lh::sdl::Desktop::Options options;
    options.renderer = lh::sdl::Desktop::Renderer::kSoftware;
    std::string error;
    desktop = lh::sdl::Desktop::Open(options, std::string(LH_SOURCE_DIR) + "/assets", &error);
    if (!desktop) GTEST_SKIP() << "no dummy video driver: " << error;
  }

  ScopedEnv dummy{"SDL_VIDEODRIVER", "dummy"};
  std::unique_ptr<lh::sdl::Desktop> desktop;
  lh::World world;
  lh::UiLayout layout;
  lh::Input& input = world.GetInput();
};

TEST_F(SdlDesktop, KeysGoThroughTheKeyTableAndLosingTheFocusAsksForAPause) {
  // The buttons pressed by the events pumped since the last call.
  auto pump = [&] {
    desktop->PumpEvents(world, layout);
    input.BeginFrame();
    std::string pressed;
    for (const char* button : {"Jump", "Pause", "Drop"})
      if (input.ButtonDown(button)) pressed += (pressed.empty() ? "" : " ") + std::string(button);
    return pressed;
  };
  pump();  // whatever the window's opening queued

  // Escape is the game's "Pause" like any key, and the next key is no longer eaten.
  PushKey(SDLK_ESCAPE);
  EXPECT_EQ(pump(), "Pause");
  PushKey(SDLK_SPACE);
  EXPECT_EQ(pump(), "Jump");
  for (SDL_Keycode key : {SDLK_DOWN, SDLK_s}) {
    PushKey(key);
    EXPECT_EQ(pump(), "Drop");
  }
  // A finger swiped down a fifth of the window's height, at once: the drop, and no tap.
  PushFinger(SDL_FINGERDOWN, 0.2f, 0.4f);
  PushFinger(SDL_FINGERMOTION, 0.2f, 0.6f);
  PushFinger(SDL_FINGERUP, 0.2f, 0.6f);
  EXPECT_EQ(pump(), "Drop");
  EXPECT_FALSE(input.MouseButtonUp(0));

  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(pump(), "Pause");
  EXPECT_FALSE(desktop->Focused());
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(pump(), "");
  EXPECT_TRUE(desktop->Focused());

  // A paused game is left paused: a press now would play on.
  world.SetPaused(true);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(pump(), "");
  EXPECT_FALSE(desktop->Focused());
}

// What losing the focus presses is the table's: another game's button, or nothing at all.
TEST_F(SdlDesktop, LosingTheFocusPressesTheTablesButton) {
  desktop->PumpEvents(world, layout);  // whatever the window's opening queued
  constexpr lh::KeyAction kHalt{lh::KeyAction::Kind::PressButton, "Halt"};
  struct Case {
    std::optional<lh::KeyAction> focusLost;
    const char* pressed;
  };
  for (const Case& c : {Case{kHalt, "Halt"}, Case{std::nullopt, ""}}) {
    lh::InputBindings table;
    table.focusLost = c.focusLost;
    lh::InputBindings::Set(table);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    desktop->PumpEvents(world, layout);
    input.BeginFrame();
    std::string pressed;
    for (const char* button : {"Halt", "Pause"})
      if (input.ButtonDown(button)) pressed += (pressed.empty() ? "" : " ") + std::string(button);
    EXPECT_EQ(pressed, c.pressed);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    desktop->PumpEvents(world, layout);
  }
  UseGameControls();
}

}  // namespace
