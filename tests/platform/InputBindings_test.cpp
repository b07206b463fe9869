// The engine routes whatever table the game hands it: none of the game's names is its own.
#include <gtest/gtest.h>

#include <string>

#include "gameflow/GameControls.h"
#include "platform/Input.h"
#include "platform/KeyBindings.h"
#include "platform/PointerRouter.h"
#include "platform/UiLayout.h"

namespace {

using lh::Binding;
using lh::KeyAction;

constexpr KeyAction kHop{KeyAction::Kind::PressButton, "Hop"};
constexpr KeyAction kAccept{KeyAction::Kind::PressButton, "Accept"};
constexpr KeyAction kDuck{KeyAction::Kind::PressButton, "Duck"};
constexpr KeyAction kLob{KeyAction::Kind::ReleaseMouseButton, "", 2};
constexpr Binding kKeys[] = {{"Q", kHop}, {"Tab", kLob}};
constexpr Binding kButtons[] = {{"y", kDuck}};
constexpr Binding kMenuKeys[] = {{"Q", kAccept}};

// Another game's controls while a test runs; the game's own again after.
class PlatformOtherGame : public ::testing::Test {
 protected:
  explicit PlatformOtherGame(bool swipe = true) {
    lh::InputBindings::Set({kKeys, kButtons, kMenuKeys, {}, swipe ? std::optional(kDuck) : std::nullopt, {}});
  }
  ~PlatformOtherGame() override { UseGameControls(); }

  // The named buttons down and mouse buttons released this frame, as "Hop Accept mouse2".
  std::string Fed() {
    input.BeginFrame();
    std::string out;
    for (const char* b : {"Hop", "Accept", "Duck", "Jump", "Fire1", "Pause", "Drop", "MenuPress", "MenuDown"})
      if (input.ButtonDown(b)) out += (out.empty() ? "" : " ") + std::string(b);
    for (int m = 0; m < lh::Input::kMouseButtons; ++m)
      if (input.MouseButtonUp(m)) out += (out.empty() ? "mouse" : " mouse") + std::to_string(m);
    return out;
  }

  // A single finger flicked down far and fast on an empty screen.
  void Swipe() {
    lh::UiLayout layout;
    lh::PointerRouter router;
    using P = lh::PointerEvent;
    for (P e : {P{P::Phase::Down, P::Device::Touch, 1, {200, 600}, 0},
                P{P::Phase::Move, P::Device::Touch, 1, {200, 300}, 100},
                P{P::Phase::Up, P::Device::Touch, 1, {200, 300}, 150}})
      router.Handle(e, layout, input);
  }

  lh::Input input;
};

TEST_F(PlatformOtherGame, KeysButtonsAndTheSwipeDoWhatItsTableSays) {
  EXPECT_TRUE(lh::ApplyKey("q", input));  // a run's action and a screen's, without regard to case
  EXPECT_EQ(Fed(), "Hop Accept");
  EXPECT_TRUE(lh::ApplyKey("Tab", input));
  EXPECT_EQ(Fed(), "mouse2");
  EXPECT_TRUE(lh::ApplyControllerButton("y", input));
  EXPECT_EQ(Fed(), "Duck");
  Swipe();
  EXPECT_EQ(Fed(), "Duck");  // the swipe is the table's, and not also a tap
}

TEST_F(PlatformOtherGame, TheKeysOfTheGameAreNotTheEngines) {
  for (const char* key : {"Space", "Escape", "Down", "Return", "Left Shift"}) {
    EXPECT_FALSE(lh::ApplyKey(key, input)) << key;
    EXPECT_FALSE(lh::ActionForKey(key)) << key;
  }
  for (const char* button : {"a", "start", "dpdown", "back"})
    EXPECT_FALSE(lh::ApplyControllerButton(button, input)) << button;
  EXPECT_EQ(Fed(), "");
}

class PlatformNoSwipe : public PlatformOtherGame {
 protected:
  PlatformNoSwipe() : PlatformOtherGame(false) {}
};

TEST_F(PlatformNoSwipe, ASwipeWithNoActionIsStillNoTap) {
  Swipe();
  EXPECT_EQ(Fed(), "");
}

TEST(PlatformGameControls, AreTheEnginesTableOnceTheGameSetsThem) {
  lh::InputBindings::Set({});
  lh::Input input;
  EXPECT_FALSE(lh::ApplyKey("Space", input));
  UseGameControls();
  EXPECT_TRUE(lh::ApplyKey("Space", input));
  input.BeginFrame();
  EXPECT_TRUE(input.ButtonDown("Jump"));
  EXPECT_TRUE(input.ButtonDown("MenuPress"));
}

}  // namespace
