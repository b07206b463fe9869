// Keyboard and controller focus: which button the menu keys move to and press, on the screen
// that came up last; and the key table that feeds both the game's and the menus' buttons.
#include "platform/FocusNavigator.h"

#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/KeyBindings.h"
#include "platform/Ui.h"
#include "support/WorldFixture.h"

namespace lhtest {
namespace {

// A menu of A, B, a greyed-out button and C (wrapping), and a dialog of X and Y that stops at
// its ends. Each button pokes the probe with its number.
constexpr const char* kScreens = R"({"objects": [
  {"name": "Clicks", "components": [ {"class": "Probe"} ]},
  {"name": "Canvas", "components": [ {"class": "Canvas"} ], "children": [
    {"name": "Menu", "components": [ {"class": "FocusScope"} ], "children": [
      {"name": "Title", "components": [ {"class": "TextLabel", "text": "Menu"} ]},
      {"name": "A", "components": [ {"class": "Button", "onClick": [ {"target": "Clicks", "call": "Probe.PokeWith", "arg": 1} ]} ]},
      {"name": "Row", "children": [
        {"name": "B", "components": [ {"class": "Button", "onClick": [ {"target": "Clicks", "call": "Probe.PokeWith", "arg": 2} ]} ]},
        {"name": "Grey", "components": [ {"class": "Button", "interactable": false} ]} ]},
      {"name": "C", "components": [ {"class": "Button", "onClick": [ {"target": "Clicks", "call": "Probe.PokeWith", "arg": 3} ]} ]} ]},
    {"name": "Dialog", "active": false, "components": [ {"class": "FocusScope", "wrap": false} ], "children": [
      {"name": "X", "components": [ {"class": "Button", "onClick": [ {"target": "Clicks", "call": "Probe.PokeWith", "arg": 7} ]} ]},
      {"name": "Y", "components": [ {"class": "Button", "onClick": [ {"target": "Clicks", "call": "Probe.PokeWith", "arg": 8} ]} ]} ]},
    {"name": "Hud", "active": false, "children": [
      {"name": "Pause", "components": [ {"class": "Button", "onClick": [ {"target": "Clicks", "call": "Probe.PokeWith", "arg": 9} ]} ]} ]} ]}
]})";

class PlatformFocus : public WorldTest {
 protected:
  PlatformFocus() {
    lh::LoadResult loaded = Load(kScreens);
    EXPECT_TRUE(loaded.ok) << loaded.error;
    Step();
    TakeEvents();
  }
  void Press(const std::string& button) {
    world.GetInput().PressButton(button);
    Step();
  }
  // The clicks since the last call, e.g. "poke 2".
  std::string Clicks() {
    std::string out;
    for (const std::string& e : events)
      if (e.starts_with("Clicks.poke")) out += (out.empty() ? "" : " ") + e.substr(7);
    events.clear();
    return out;
  }
  std::string Focused() const {
    const lh::SceneObject* o = world.GetFocus().Focused();
    return o ? o->Name() : "";
  }
  void Show(const char* screen, bool show) {
    world.Find("Canvas")->GetTransform().Find(screen)->Object().SetActive(show);
    Step();
  }
};

// Buttons not laid out on a canvas go by the screen's order.
TEST_F(PlatformFocus, MenuButtonsMoveAlongTheScreensButtonsWrappingOrStoppingAtTheEnds) {
  struct Case {
    const char* screen;
    std::vector<std::string> presses;
    const char* focused;
  };
  const Case cases[] = {
      {"Menu", {}, "A"},
      {"Menu", {"MenuDown"}, "B"},
      {"Menu", {"MenuDown", "MenuDown"}, "C"},  // past the greyed-out one, out of another branch
      {"Menu", {"MenuRight", "MenuRight", "MenuLeft"}, "B"},
      {"Menu", {"MenuUp"}, "C"},                            // wraps back
      {"Menu", {"MenuDown", "MenuDown", "MenuDown"}, "A"},  // and round
      {"Menu", {"Jump", "Fire1"}, "A"},                     // the game's buttons do not move it
      {"Dialog", {}, "X"},
      {"Dialog", {"MenuUp"}, "X"},                            // stops at the first
      {"Dialog", {"MenuDown", "MenuDown", "MenuDown"}, "Y"},  // and at the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen << " after " << c.presses.size() << " presses, " << c.focused);
    Show("Dialog", false);
    Show("Menu", false);
    Show(c.screen, true);
    for (const std::string& p : c.presses) Press(p);
    EXPECT_EQ(Focused(), c.focused);
  }
  EXPECT_EQ(Clicks(), "");  // moving clicks nothing
}

TEST_F(PlatformFocus, PressClicksTheFocusedButtonOnceOnTheScreenThatCameUpLast) {
  Press("MenuDown");
  Press("MenuPress");
  EXPECT_EQ(Clicks(), "poke 2");

  // A dialog over the menu takes the focus at its first button; the menu's keys are its.
  Show("Dialog", true);
  EXPECT_EQ(Focused(), "X");
  Press("MenuDown");
  Press("MenuPress");
  EXPECT_EQ(Clicks(), "poke 8");

  // Gone again: the menu starts from its first button.
  Show("Dialog", false);
  EXPECT_EQ(Focused(), "A");
  Press("MenuPress");
  EXPECT_EQ(Clicks(), "poke 1");

  // A focused button that turns grey hands the focus to the first one that works.
  Press("MenuDown");
  world.Find("Canvas")->GetTransform().Find("Menu/Row/B")->Object().GetComponent<lh::Button>()->interactable = false;
  Press("MenuPress");
  EXPECT_EQ(Focused(), "A");
  EXPECT_EQ(Clicks(), "");
}

TEST_F(PlatformFocus, WithNoScreenShowingTheMenuKeysDoNothingAndAPausedWorldStillNavigates) {
  Show("Menu", false);
  Show("Hud", true);  // a run's HUD: buttons, but no scope
  EXPECT_EQ(Focused(), "");
  Press("MenuPress");
  EXPECT_EQ(Clicks(), "");

  Show("Dialog", true);
  world.SetPaused(true);
  Press("MenuDown");
  Press("MenuPress");
  EXPECT_EQ(Focused(), "Y");
  EXPECT_EQ(Clicks(), "poke 8");
}

// A wide button on top, a row of two, and one more under the left one, as drawn.
constexpr const char* kGrid = R"({"objects": [
  {"name": "Canvas", "components": [ {"class": "Canvas"} ], "children": [
    {"name": "Menu", "components": [ {"class": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                                     {"class": "FocusScope"} ], "children": [
      {"name": "Top", "components": [ {"class": "UIRect", "position": [0, 300], "size": [600, 100]}, {"class": "Button"} ]},
      {"name": "Left", "components": [ {"class": "UIRect", "position": [-200, 0], "size": [300, 100]}, {"class": "Button"} ]},
      {"name": "Right", "components": [ {"class": "UIRect", "position": [200, 0], "size": [300, 100]}, {"class": "Button"} ]},
      {"name": "Low", "components": [ {"class": "UIRect", "position": [-200, -300], "size": [300, 100]}, {"class": "Button"} ]} ]} ]}
]})";

class PlatformGridFocus : public WorldTest {};

TEST_F(PlatformGridFocus, ArrowsMoveToTheNearestButtonDrawnThatWayAndWrapPastTheEdge) {
  ASSERT_TRUE(Load(kGrid).ok);
  Step();
  lh::FocusScope* scope = world.Find("Canvas")->GetTransform().Find("Menu")->Object().GetComponent<lh::FocusScope>();
  struct Case {
    bool wrap;
    std::vector<std::string> presses;
    const char* focused;
  };
  const Case cases[] = {
      {true, {}, "Top"},
      {true, {"MenuDown"}, "Left"},  // of two as near, the one listed first
      {true, {"MenuDown", "MenuRight"}, "Right"},
      {true, {"MenuDown", "MenuRight", "MenuDown"}, "Low"},  // the only one below, though off to the side
      {true, {"MenuDown", "MenuDown"}, "Low"},
      {true, {"MenuDown", "MenuDown", "MenuUp", "MenuUp"}, "Top"},
      {true, {"MenuUp"}, "Low"},                  // past the top: the lowest
      {true, {"MenuDown", "MenuLeft"}, "Right"},  // past the left: round the row
      {false, {"MenuUp"}, "Top"},                 // or stay
      {false, {"MenuDown", "MenuLeft"}, "Left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.wrap ? "wrap, " : "stop, ") << c.presses.size() << " presses: " << c.focused);
    scope->wrap = c.wrap;
    lh::SceneObject& menu = scope->Object();
    menu.SetActive(false);
    Step();
    menu.SetActive(true);
    Step();
    for (const std::string& p : c.presses) {
      world.GetInput().PressButton(p);
      Step();
    }
    const lh::SceneObject* focused = world.GetFocus().Focused();
    EXPECT_EQ(focused ? focused->Name() : "", c.focused);
  }
}

TEST_F(PlatformGridFocus, AFocusedSliderTakesLeftAndRightForItsValue) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "Canvas", "components": [ {"class": "Canvas"} ], "children": [
      {"name": "Settings", "components": [ {"class": "FocusScope"} ], "children": [
        {"name": "Sound", "components": [ {"class": "Button"} ]},
        {"name": "Volume", "components": [ {"class": "Slider", "minValue": 0, "maxValue": 2, "value": 1} ]},
        {"name": "Locked", "components": [ {"class": "Slider", "interactable": false} ]} ]} ]}
  ]})")
                  .ok);
  Step();
  auto press = [&](const char* button) {
    world.GetInput().PressButton(button);
    Step();
  };
  auto* volume = world.Find("Canvas")->GetTransform().Find("Settings/Volume")->Object().GetComponent<lh::Slider>();
  press("MenuRight");  // on a button Right moves on
  ASSERT_EQ(world.GetFocus().Focused(), &volume->Object());
  press("MenuRight");
  EXPECT_FLOAT_EQ(volume->Value(), 1.2f);
  press("MenuLeft");
  press("MenuLeft");
  press("MenuPress");  // nothing to press
  EXPECT_FLOAT_EQ(volume->Value(), 0.8f);
  for (int i = 0; i < 12; ++i) press("MenuRight");
  EXPECT_FLOAT_EQ(volume->Value(), 2.0f);  // held in its range
  press("MenuDown");                        // past the locked one, round to the first
  EXPECT_EQ(world.GetFocus().Focused()->Name(), "Sound");
}

TEST(PlatformKeyBindings, AKeyFeedsTheGamesButtonAndTheMenusButton) {
  struct Case {
    const char* key;
    bool controller;
    std::vector<std::string> down;  // of Jump, MenuUp, MenuDown, MenuLeft, MenuRight, MenuPress, Pause
  };
  const Case cases[] = {
      {"Space", false, {"Jump", "MenuPress"}},
      {"Up", false, {"Jump", "MenuUp"}},
      {"Return", false, {"MenuPress"}},
      {"keypad enter", false, {"MenuPress"}},
      {"Left", false, {"MenuLeft"}},
      {"Right", false, {"MenuRight"}},
      {"Escape", false, {"Pause"}},
      {"a", true, {"Jump", "MenuPress"}},
      {"dpup", true, {"MenuUp"}},
      {"dpleft", true, {"MenuLeft"}},
      {"dpright", true, {"MenuRight"}},
      {"F7", false, {}},
  };
  const std::vector<std::string> names = {"Jump", "MenuUp", "MenuDown", "MenuLeft", "MenuRight", "MenuPress", "Pause"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    lh::Input input;
    bool known = c.controller ? lh::ApplyControllerButton(c.key, input) : lh::ApplyKey(c.key, input);
    EXPECT_EQ(known, !c.down.empty());
    input.BeginFrame();
    std::vector<std::string> down;
    for (const std::string& n : names)
      if (input.ButtonDown(n)) down.push_back(n);
    EXPECT_EQ(down, c.down);
  }
  // Down moves the focus on a screen (what it does in a run is the game's table).
  lh::Input input;
  EXPECT_TRUE(lh::ApplyKey("Down", input));
  EXPECT_TRUE(lh::ApplyControllerButton("dpdown", input));
  input.BeginFrame();
  EXPECT_TRUE(input.ButtonDown("MenuDown"));
}

}  // namespace
}  // namespace lhtest
