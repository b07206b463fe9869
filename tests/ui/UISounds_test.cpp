// The screens' sounds: a click for every button press however it comes, none for buttons that
// answer with their own sound or while sound effects are off; in the shipped levels, a click on
// the menus and the soft refusal, not a click, for a purchase without the cash.
#include "ui/UISounds.h"

#include "gameflow/GameManager.h"
#include "platform/Audio.h"
#include "platform/Ui.h"
#include "player/MainPlayer.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

// Presses buttons and reads what was played from the AudioChannel's history. UiSounds loads the
// small screen below, where the Probe logs each press that reaches a button's calls as
// "Clicks.poke" in events, so sound and effect are checked apart. UiShippedUiSounds loads the real
// level files instead and reads the history of one object under the Canvas at a time. Both need a
// frame stepped after loading, before the first press.
constexpr const char* kScreen = R"({"objects": [
  {"name": "Clicks", "components": [ {"class": "Probe"} ]},
  {"name": "UI", "components": [ {"class": "UISounds", "clickSound": "sounds/beep.wav", "audioSource": "UI"},
                                 {"class": "AudioChannel"} ]},
  {"name": "Canvas", "components": [ {"class": "Canvas"} ], "children": [
    {"name": "Menu", "components": [ {"class": "FocusScope"} ], "children": [
      {"name": "Plain", "components": [ {"class": "Button", "onClick": [ {"target": "Clicks", "call": "Probe.Poke"} ]} ]},
      {"name": "Buy", "components": [ {"class": "Button", "clickSound": false,
                                       "onClick": [ {"target": "Clicks", "call": "Probe.Poke"} ]} ]} ]} ]}
]})";

class UiSounds : public GameTest {
 protected:
  UiSounds() {
    lh::LoadResult r = Load(kScreen);
    // An EXPECT, since gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(r.ok) << r.error;
    channel = world.Find("UI")->GetComponent<lh::AudioChannel>();
    Step();
  }
  lh::Button& ButtonAt(const char* path) {
    return *world.Find("Canvas")->GetTransform().Find(path)->Object().GetComponent<lh::Button>();
  }
  // Points into the "UI" object, so it must not be used once a test has destroyed that object.
  lh::AudioChannel* channel = nullptr;
};

TEST_F(UiSounds, EveryPressClicksUnlessTheButtonHasItsOwnSoundOrSoundIsOff) {
  struct Case {
    const char* what;
    std::function<void()> press;
    // How many entries the press adds to the channel's history.
    size_t clicks;
  };
  const Case cases[] = {
      {"a pointer or script click", [&] { ButtonAt("Menu/Plain").Click(); }, 1},
      {"the focus pressed",
       [&] {
         // The press comes in as input, so it takes a frame to reach the focused button. The one
         // click expected also shows that the focus is on Plain, because Buy would be silent.
         world.GetInput().PressButton("MenuPress");
         Step();
       },
       1},
      {"a button with its own sound", [&] { ButtonAt("Menu/Buy").Click(); }, 0},
      {"sound effects off",
       [&] {
         UIManager::soundOnOff = false;
         ButtonAt("Menu/Plain").Click();
         // The flag is static and outlives the case: left off, it would silence the greyed-out
         // case below for the wrong reason.
         UIManager::soundOnOff = true;
       },
       0},
      {"a greyed-out button",
       [&] {
         ButtonAt("Menu/Plain").interactable = false;
         ButtonAt("Menu/Plain").Click();
         ButtonAt("Menu/Plain").interactable = true;
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The history keeps growing from case to case, so only the difference belongs to this press.
    size_t before = channel->History().size();
    c.press();
    ASSERT_EQ(channel->History().size() - before, c.clicks);
    if (c.clicks) {
      // The clip goes by its file name without folder or extension: "sounds/beep.wav" is "beep".
      EXPECT_EQ(channel->History().back().clip, "beep");
      EXPECT_FLOAT_EQ(channel->History().back().pitch, 1.0f);
    }
  }
  // Every press reached its calls, the silent ones too.
  size_t pokes = 0;
  for (const std::string& e : events) pokes += e == "Clicks.poke";
  EXPECT_EQ(pokes, 4u);  // all but the greyed-out one
}

TEST_F(UiSounds, AListenerLeftByAGoneWorldDoesNothing) {
  // Only the "UI" object goes. The Canvas and the Probe stay, so the press must still reach its
  // call once.
  world.DestroyNow(*world.Find("UI"));
  Step();
  ButtonAt("Menu/Plain").Click();  // no crash, nothing to play on
  size_t pokes = 0;
  for (const std::string& e : events) pokes += e == "Clicks.poke";
  EXPECT_EQ(pokes, 1u);
}

class UiShippedUiSounds : public GameTest, public ::testing::WithParamInterface<const char*> {
 protected:
  UiShippedUiSounds() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }
  lh::Button& ButtonAt(const std::string& path) {
    lh::Transform* t = world.Find("Canvas")->GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return *t->Object().GetComponent<lh::Button>();
  }
  std::vector<std::string> Played(const char* object) {
    std::vector<std::string> clips;
    // Looks below the Canvas, so here "UI" is a child of it, not an object beside it as in
    // kScreen.
    lh::Transform* t = world.Find("Canvas")->GetTransform().Find(object);
    for (const auto& p : t->Object().GetComponent<lh::AudioChannel>()->History()) clips.push_back(p.clip);
    return clips;
  }
};

TEST_P(UiShippedUiSounds, MenusClickAndAPurchaseWithoutTheCashIsRefusedSoftly) {
  lh::LoadResult r = lh::LevelLoader::LoadFile(world, std::string(LH_SOURCE_DIR) + "/assets/" + GetParam());
  ASSERT_TRUE(r.ok) << r.error;
  Step();
  ButtonAt("MainMenu/Settings").Click();
  Step();
  ButtonAt("Settings/Back").Click();
  Step();
  EXPECT_EQ(Played("UI"), (std::vector<std::string>{"click", "click"}));

  // Set after the level's first frames, so that nothing done at its start can replace the zero.
  MainPlayer::cash = 0;
  ButtonAt("MainMenu/Shop").Click();
  Step();
  ButtonAt("Shop/container/Row0").Click();
  Step();
  EXPECT_EQ(Played("UI").size(), 3u);  // the shop's button, not the row's
  EXPECT_EQ(Played("Shop"), (std::vector<std::string>{"error"}));
}

INSTANTIATE_TEST_SUITE_P(UiBothLevels, UiShippedUiSounds, ::testing::Values("level.json", "storm.json"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                           // Test names may not hold a dot, so "level.json" becomes "level".
                           return std::string(test.param).substr(0, std::string(test.param).find('.'));
                         });

}  // namespace
}  // namespace lhtest
