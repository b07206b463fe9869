// Raw mouse and touch events against a small screen: which become clicks, drags, taps and
// swipes down.
#include "support/WorldFixture.h"

#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/PointerRouter.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"

namespace lhtest {
namespace {

using lh::PointerEvent;
using lh::PointerRouter;
using lh::SceneObject;
using Phase = PointerEvent::Phase;
using Device = PointerEvent::Device;

// A button near the top (with a label inside), a slider near the bottom, nothing at the left.
constexpr const char* kScreen = R"({"objects": [
  {"name": "Clicks", "components": [ {"class": "Probe"} ]},
  {"name": "Canvas", "components": [ {"class": "Canvas"} ], "children": [
    {"name": "Play", "components": [
       {"class": "UIRect", "position": [0, 300], "size": [400, 100]},
       {"class": "Image"},
       {"class": "Button", "onClick": [ {"target": "Clicks", "call": "Probe.Poke"} ]} ],
     "children": [
       {"name": "Label", "components": [
          {"class": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
          {"class": "TextLabel", "text": "Play"} ]} ]},
    {"name": "Volume", "components": [
       {"class": "UIRect", "position": [0, -300], "size": [800, 60]},
       {"class": "Slider", "minValue": 0, "maxValue": 10, "value": 5} ]} ]}
]})";

// Below kElsewhere: kLower far enough for a swipe, kALittleLower not; kLowerRight further
// across than down. kBelowButton is off the button, as far below it as kLower is.
enum Spot { kOnButton, kOnSlider, kElsewhere, kLower, kALittleLower, kLowerRight, kBelowButton };

// Feeds raw pointer events to a PointerRouter over a small screen with one button and one slider,
// and checks what the game and the controls get out of them. Tests name places by Spot, which At()
// turns into coordinates; Feed() sends the events through the router with the fixture's layout and
// the world's Input, and Outcome() opens an input frame and sums up clicks, mouse buttons and
// drops as a string. A test that changes the scene builds the layout again before feeding more.
// The router keeps its state between calls, so a gesture may span several Feed() calls.
glm::vec2 At(Spot spot) {
  switch (spot) {
    // The screen's centre is (960, 540) and y grows upwards, so the button at [0, 300] is centred
    // here and covers x 760 to 1160, y 790 to 890.
    case kOnButton: return {960, 840};
    case kOnSlider: return {960, 240};
    case kElsewhere: return {200, 540};
    // 140 below kElsewhere, far enough for a swipe, while kALittleLower is 80 below and too near;
    // kLowerRight goes 140 down but 200 across.
    case kLower: return {200, 400};
    case kALittleLower: return {200, 460};
    case kLowerRight: return {400, 400};
    // The button's lower edge is at 790, so this is off it, and 840 - 700 = 140 is again a swipe's
    // length.
    case kBelowButton: return {960, 700};
  }
  return {};
}

// An event in the tests' shorthand, with a Spot in place of coordinates. The mouse helpers leave
// the time at 0; the finger helpers take one, because two-finger taps and swipes depend on it.
struct Ev {
  Phase phase;
  Device device;
  int64_t id;  // mouse button or finger
  Spot spot;
  uint32_t ms = 0;
};
Ev MouseDown(Spot s, int64_t button = PointerRouter::kPrimary) { return {Phase::Down, Device::Mouse, button, s}; }
Ev MouseUp(Spot s, int64_t button = PointerRouter::kPrimary) { return {Phase::Up, Device::Mouse, button, s}; }
Ev FingerDown(int64_t finger, Spot s, uint32_t ms) { return {Phase::Down, Device::Touch, finger, s, ms}; }
Ev FingerMove(int64_t finger, Spot s, uint32_t ms) { return {Phase::Move, Device::Touch, finger, s, ms}; }
Ev FingerUp(int64_t finger, Spot s, uint32_t ms) { return {Phase::Up, Device::Touch, finger, s, ms}; }

class PlatformPointer : public WorldTest {
 protected:
  PlatformPointer() {
    lh::LoadResult loaded = Load(kScreen);
    EXPECT_TRUE(loaded.ok) << loaded.error;
    play = world.Find("Play");
    slider = world.Find("Volume")->GetComponent<lh::Slider>();
    layout.Build(world);
    // Drops what loading recorded, so the first Outcome() counts only the test's own events.
    TakeEvents();
  }

  // Feeds the events; the value is whether any of them ended a swallowed gesture.
  bool Feed(const std::vector<Ev>& evs) {
    bool swallowed = false;
    for (const Ev& e : evs) {
      PointerEvent pe{e.phase, e.device, e.id, At(e.spot), e.ms};
      // Handle comes first in the ||: the other way round, one swallowed gesture would
      // short-circuit the rest and their events would never reach the router.
      swallowed = router.Handle(pe, layout, world.GetInput()) || swallowed;
    }
    return swallowed;
  }
  // What the events amounted to: "click" for each button click, "tap" and "super" for mouse
  // buttons 0 and 1 released into the game, "drop" for the button "Drop"; "" for nothing.
  std::string Outcome() {
    // The order is fixed, not that of the events. Clicks are counted one by one, but two taps
    // between two calls still give a single "tap", as a button release is a yes or no per frame.
    std::string out;
    for (const std::string& e : events)
      if (e == "Clicks.poke") out += out.empty() ? "click" : " click";
    events.clear();
    lh::Input& input = world.GetInput();
    // Makes the input fed since the last call readable as this frame's and ends the frame before,
    // so a second call does not report the same tap or drop twice.
    input.BeginFrame();
    if (input.MouseButtonUp(0)) out += out.empty() ? "tap" : " tap";
    if (input.MouseButtonUp(1)) out += out.empty() ? "super" : " super";
    if (input.ButtonDown("Drop")) out += out.empty() ? "drop" : " drop";
    return out;
  }

  SceneObject* play = nullptr;
  lh::Slider* slider = nullptr;
  lh::UiLayout layout;
  PointerRouter router;
};

TEST_F(PlatformPointer, WhereAGestureBeginsDecidesWhatItIs) {
  struct Case {
    const char* name;
    std::vector<Ev> events;
    const char* outcome;
  };
  // 256 ms before the wrap. A lift at 120 is then 256 + 120 = 376 ms after the first touch, within
  // the 400 allowed, and one at 744 is 1000 ms after it, too late.
  constexpr uint32_t kWrap = 0xFFFFFF00u;  // the backend's 32-bit clock wraps mid-gesture
  // The first press decides the owner: the button's click needs the lift to be on it too, while
  // the game's tap does not care where the lift is. With two fingers the first one decides, and
  // the time runs from its touch to the last lift. A second finger ends the chance of a swipe, and
  // a swipe already made leaves nothing for the lifts.
  const Case cases[] = {
      {"click on the button", {MouseDown(kOnButton), MouseUp(kOnButton)}, "click"},
      {"press on the button, release elsewhere", {MouseDown(kOnButton), MouseUp(kElsewhere)}, ""},
      {"press elsewhere, release on the button", {MouseDown(kElsewhere), MouseUp(kOnButton)}, "tap"},
      {"click elsewhere", {MouseDown(kElsewhere), MouseUp(kElsewhere)}, "tap"},
      {"click on the slider", {MouseDown(kOnSlider), MouseUp(kOnSlider)}, ""},
      {"right click elsewhere", {MouseDown(kElsewhere, 1), MouseUp(kElsewhere, 1)}, "super"},
      {"right click on the button", {MouseDown(kOnButton, 1), MouseUp(kOnButton, 1)}, ""},
      {"release never pressed", {MouseUp(kElsewhere), FingerUp(3, kElsewhere, 0)}, ""},
      {"finger on the button", {FingerDown(1, kOnButton, 0), FingerUp(1, kOnButton, 90)}, "click"},
      {"finger slides off the button",
       {FingerDown(1, kOnButton, 0), FingerMove(1, kElsewhere, 50), FingerUp(1, kElsewhere, 90)},
       ""},
      {"finger elsewhere", {FingerDown(1, kElsewhere, 0), FingerUp(1, kElsewhere, 90)}, "tap"},
      {"finger held long elsewhere", {FingerDown(1, kElsewhere, 0), FingerUp(1, kElsewhere, 5000)}, "tap"},
      {"finger elsewhere, lifted on the button", {FingerDown(1, kElsewhere, 0), FingerUp(1, kOnButton, 90)}, "tap"},
      {"two fingers lifted at 0.4 s",
       {FingerDown(1, kElsewhere, 0), FingerDown(2, kElsewhere, 30), FingerUp(1, kElsewhere, 200),
        FingerUp(2, kElsewhere, 400)},
       "super"},
      {"two fingers lifted just over 0.4 s",
       {FingerDown(1, kElsewhere, 0), FingerDown(2, kElsewhere, 30), FingerUp(2, kElsewhere, 200),
        FingerUp(1, kElsewhere, 401)},
       ""},
      {"two fingers across a clock wrap",
       {FingerDown(1, kElsewhere, kWrap), FingerDown(2, kElsewhere, kWrap + 20), FingerUp(1, kElsewhere, 100),
        FingerUp(2, kElsewhere, 120)},
       "super"},
      {"two fingers held 1 s across a clock wrap",
       {FingerDown(1, kElsewhere, kWrap), FingerDown(2, kElsewhere, kWrap + 20), FingerUp(1, kElsewhere, 700),
        FingerUp(2, kElsewhere, 744)},
       ""},
      {"two fingers, the first on the button",
       {FingerDown(1, kOnButton, 0), FingerDown(2, kElsewhere, 30), FingerUp(2, kElsewhere, 100),
        FingerUp(1, kOnButton, 120)},
       ""},
      {"two fingers, the second on the button",
       {FingerDown(1, kElsewhere, 0), FingerDown(2, kOnButton, 30), FingerUp(2, kOnButton, 100),
        FingerUp(1, kElsewhere, 120)},
       "super"},
      {"swipe down", {FingerDown(1, kElsewhere, 0), FingerMove(1, kLower, 150), FingerUp(1, kLower, 200)}, "drop"},
      {"swipe down seen only at the lift", {FingerDown(1, kElsewhere, 0), FingerUp(1, kLower, 150)}, "drop"},
      {"swipe down that comes back up",
       {FingerDown(1, kElsewhere, 0), FingerMove(1, kLower, 150), FingerUp(1, kElsewhere, 300)},
       "drop"},
      {"down too slowly", {FingerDown(1, kElsewhere, 0), FingerMove(1, kLower, 501), FingerUp(1, kLower, 550)}, "tap"},
      {"down too little",
       {FingerDown(1, kElsewhere, 0), FingerMove(1, kALittleLower, 100), FingerUp(1, kALittleLower, 150)},
       "tap"},
      {"more across than down",
       {FingerDown(1, kElsewhere, 0), FingerMove(1, kLowerRight, 100), FingerUp(1, kLowerRight, 150)},
       "tap"},
      {"swipe up", {FingerDown(1, kLower, 0), FingerMove(1, kElsewhere, 100), FingerUp(1, kElsewhere, 150)}, "tap"},
      {"swipe down begun on the button",
       {FingerDown(1, kOnButton, 0), FingerMove(1, kBelowButton, 100), FingerUp(1, kBelowButton, 150)},
       ""},
      {"swipe down, then a second finger",
       {FingerDown(1, kElsewhere, 0), FingerMove(1, kLower, 100), FingerDown(2, kElsewhere, 150),
        FingerUp(2, kElsewhere, 200), FingerUp(1, kLower, 220)},
       "drop"},
      {"two fingers moved down",
       {FingerDown(1, kElsewhere, 0), FingerDown(2, kElsewhere, 20), FingerMove(1, kLower, 100),
        FingerUp(1, kLower, 150), FingerUp(2, kElsewhere, 200)},
       "super"},
      {"mouse dragged down", {MouseDown(kElsewhere), {Phase::Move, Device::Mouse, 0, kLower}, MouseUp(kLower)}, "tap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Feed(c.events));
    EXPECT_EQ(Outcome(), c.outcome);
    EXPECT_EQ(router.Pressed(), nullptr);  // every gesture is over
  }
}

// Ways a control can be on screen, or have been, without being there to work.
struct DeadControl {
  const char* name;
  // A plain function pointer, which the captureless lambdas below convert to; it changes the
  // button's object before the layout is rebuilt.
  void (*make)(SceneObject& play);
};

class PlatformPointerOnDeadControl : public PlatformPointer, public ::testing::WithParamInterface<DeadControl> {};

TEST_P(PlatformPointerOnDeadControl, LeavesThePressToTheGame) {
  GetParam().make(*play);
  layout.Build(world);
  Feed({MouseDown(kOnButton), MouseUp(kOnButton)});
  // Read after each device, because a mouse tap and a finger tap in one frame would show as a
  // single "tap".
  EXPECT_EQ(Outcome(), "tap");
  Feed({FingerDown(1, kOnButton, 0), FingerUp(1, kOnButton, 50)});
  EXPECT_EQ(Outcome(), "tap");
}

// The last argument names the cases by DeadControl::name. gtest accepts only letters, digits and
// underscores there, hence the names without spaces.
INSTANTIATE_TEST_SUITE_P(
    PlatformCases, PlatformPointerOnDeadControl,
    ::testing::Values(DeadControl{"Disabled",
                                  [](SceneObject& p) { p.GetComponent<lh::Button>()->interactable = false; }},
                      DeadControl{"Hidden", [](SceneObject& p) { p.SetActive(false); }},
                      DeadControl{"FadedOut", [](SceneObject& p) { p.AddComponent<lh::FadeGroup>().SetAlpha(0.0f); }},
                      DeadControl{"InAGroupThatTakesNoClicks",
                                  [](SceneObject& p) { p.AddComponent<lh::FadeGroup>().interactable = false; }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PlatformPointer, APressStaysTheControlsWhenTheControlGoesAway) {
  Feed({MouseDown(kOnButton), FingerDown(1, kOnButton, 0)});
  world.DestroyNow(*play);
  Step();
  layout.Build(world);
  // The lifts land where the button no longer is. Their gestures still belong to it, so they are
  // neither a click nor a tap for the game.
  Feed({MouseUp(kOnButton), FingerUp(1, kOnButton, 50)});
  EXPECT_EQ(Outcome(), "");
}

TEST_F(PlatformPointer, SlidersFollowAPressThatBeganOnThem) {
  // The track runs from x 560 to 1360 over values 0 to 10.
  auto at = [](float x) { return glm::vec2(x, 240); };
  auto event = [&](Phase phase, Device device, float x, int64_t id = 0) {
    router.Handle({phase, device, id, at(x), 0}, layout, world.GetInput());
  };
  event(Phase::Move, Device::Mouse, 760);  // hovering moves nothing
  EXPECT_EQ(slider->Value(), 5.0f);
  // The press itself sets the value: (760 - 560) / 800 of the range 10 is 2.5.
  event(Phase::Down, Device::Mouse, 760);
  EXPECT_EQ(slider->Value(), 2.5f);
  event(Phase::Move, Device::Mouse, 1160);
  EXPECT_EQ(slider->Value(), 7.5f);
  event(Phase::Move, Device::Mouse, 1900);  // off the end, still the slider's
  EXPECT_EQ(slider->Value(), 10.0f);
  event(Phase::Up, Device::Mouse, 1900);
  // 960 would give 5, but the press is over.
  event(Phase::Move, Device::Mouse, 960);
  EXPECT_EQ(slider->Value(), 10.0f);

  event(Phase::Down, Device::Touch, 560, 7);
  EXPECT_EQ(slider->Value(), 0.0f);
  event(Phase::Move, Device::Touch, 960, 7);
  EXPECT_EQ(slider->Value(), 5.0f);
  event(Phase::Down, Device::Touch, 200, 8);  // a second finger: no longer a drag
  // 1360 would give 10, so the unchanged 5 shows that the drag ended with the second finger.
  event(Phase::Move, Device::Touch, 1360, 7);
  EXPECT_EQ(slider->Value(), 5.0f);
  event(Phase::Up, Device::Touch, 1360, 7);
  event(Phase::Up, Device::Touch, 200, 8);

  Feed({MouseDown(kElsewhere)});  // a press begun elsewhere drags nothing
  event(Phase::Move, Device::Mouse, 1360);
  Feed({MouseUp(kElsewhere)});
  EXPECT_EQ(slider->Value(), 5.0f);
  // One tap for the whole test, from the last press: neither the slider's drags nor its two-finger
  // gesture gave the game anything.
  EXPECT_EQ(Outcome(), "tap");
}

TEST_F(PlatformPointer, HoverFollowsTheMouseAndPressedTheGesture) {
  Feed({{Phase::Move, Device::Mouse, 0, kOnButton}});
  EXPECT_EQ(router.Hovered(), play);
  // Label fills the button, and (1100, 870) lies within it. The label has no Button of its own, so
  // the hover goes to the parent that has one.
  router.Handle({Phase::Move, Device::Mouse, 0, {1100, 870}}, layout, world.GetInput());  // over the label
  EXPECT_EQ(router.Hovered(), play);
  Feed({{Phase::Move, Device::Mouse, 0, kElsewhere}});
  EXPECT_EQ(router.Hovered(), nullptr);
  Feed({FingerDown(1, kOnButton, 0)});
  EXPECT_EQ(router.Hovered(), nullptr);  // fingers do not hover
  EXPECT_EQ(router.Pressed(), play);
  // No Move comes before the press: the mouse's down event alone brings the hover to the slider.
  Feed({FingerUp(1, kElsewhere, 10), MouseDown(kOnSlider)});
  EXPECT_EQ(router.Pressed(), &slider->Object());
  EXPECT_EQ(router.Hovered(), &slider->Object());
}

TEST_F(PlatformPointer, ASwipeDropsAsItCrossesTheDistanceAndOnlyOnce) {
  Feed({FingerDown(1, kElsewhere, 0), FingerMove(1, kALittleLower, 60)});
  EXPECT_EQ(Outcome(), "");
  Feed({FingerMove(1, kLower, 120)});
  EXPECT_EQ(Outcome(), "drop");  // at once, not at the lift
  // The finger goes back up and crosses the distance a second time, but the gesture has had its
  // drop; the lift adds no tap either.
  Feed({FingerMove(1, kElsewhere, 200), FingerMove(1, kLower, 260), FingerUp(1, kLower, 300)});
  EXPECT_EQ(Outcome(), "");
  router.SetSwallowing(true);  // a paused game: a swipe is swallowed like any gesture
  EXPECT_TRUE(Feed({FingerDown(1, kElsewhere, 0), FingerMove(1, kLower, 100), FingerUp(1, kLower, 150)}));
  EXPECT_EQ(Outcome(), "");
}

TEST_F(PlatformPointer, SwallowedGesturesWorkNothingAndReportTheirEnd) {
  router.SetSwallowing(true);
  // False, since only the end of a swallowed gesture is reported and this press is still held.
  EXPECT_FALSE(Feed({MouseDown(kOnButton)}));
  EXPECT_EQ(router.Pressed(), nullptr);
  EXPECT_TRUE(Feed({MouseUp(kOnButton)}));
  EXPECT_FALSE(Feed({FingerDown(1, kOnSlider, 0), FingerDown(2, kElsewhere, 10), FingerUp(1, kElsewhere, 20)}));
  EXPECT_TRUE(Feed({FingerUp(2, kElsewhere, 30)}));  // only the last finger ends it
  EXPECT_TRUE(Feed({MouseDown(kElsewhere, 1), MouseUp(kElsewhere, 1)}));
  EXPECT_EQ(Outcome(), "");
  EXPECT_EQ(slider->Value(), 5.0f);

  // No gesture is open here, so the click below is judged wholly with swallowing off.
  router.SetSwallowing(false);
  EXPECT_FALSE(Feed({MouseDown(kOnButton), MouseUp(kOnButton)}));
  EXPECT_EQ(Outcome(), "click");
}

TEST_F(PlatformPointer, CancelledGesturesEndWithoutEffect) {
  Feed({MouseDown(kOnButton), MouseDown(kElsewhere, 1), FingerDown(1, kElsewhere, 0)});
  router.CancelGestures();
  EXPECT_EQ(router.Pressed(), nullptr);
  // After the cancel these lifts belong to no gesture, so they count like releases never pressed:
  // no click, no tap, no swallowed end.
  EXPECT_FALSE(Feed({MouseUp(kOnButton), MouseUp(kElsewhere, 1), FingerUp(1, kElsewhere, 20)}));
  EXPECT_EQ(Outcome(), "");
  Feed({MouseDown(kOnButton), MouseUp(kOnButton)});  // the next gesture is whole again
  EXPECT_EQ(Outcome(), "click");
}

}  // namespace
}  // namespace lhtest
