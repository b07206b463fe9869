// A small level with every screen the UI manager switches, its HUD labels, a player, an audio
// manager and a game manager, for the UI tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "support/GameFixture.h"

#include "gameflow/GameManager.h"
#include "platform/Audio.h"
#include "platform/Ui.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

namespace lhtest {

// Builds the text of a JSON level from a few options, loads it into the fixture's world and gives
// tests short ways to press its buttons and read its screens. The object names tie the parts
// together: the UI manager's fields hold paths to them, the buttons carry the name of the
// operation they call, and the fixture's helpers look things up by those same names, so a rename
// has to be made in each place. A test calls Build first, then Step, and only then clicks or
// reads.
struct UiLevelOptions {
  // Goes into the game manager's gameStage field as written.
  std::string stage = "STAGE_INIT";
  // Without them, Alpha has no component to read on those three screens.
  bool fadeGroups = true;  // on the main menu, the end screen and the HUD
};

// Joins raw JSON fragments with the option and name strings. Nothing is escaped, so those strings
// must not hold quotes or backslashes.
inline std::string UiLevel(const UiLevelOptions& o = {}) {
  // Ends in a comma because "children" follows it in each place it is used; when it is empty, the
  // JSON is still valid.
  const std::string fade = o.fadeGroups ? R"("components": [ { "class": "FadeGroup" } ],)" : "";
  auto label = [](const char* name, const char* cls = "TextLabel") {
    return std::string(R"({ "name": ")") + name + R"(", "components": [ { "class": ")" + cls + R"(" } ] })";
  };
  // A button per operation the level binds, named after it.
  std::string buttons;
  for (const char* op : {"HandleStartGame", "ShowControlSettings", "ShowInstructions", "ShowCustomization", "ShowMainMenu",
                         "ShowShopMenu", "RestartGame", "ShowMainMenuFromRun", "QuitGame", "SetSoundOn", "SetSoundOff",
                         "SetBackgroundOff", "PauseGame", "ResumeGame", "ShowPauseSettings", "CloseControlSettings"}) {
    // Only this operation takes an argument, so it gets two buttons, ShowShopMenu(true) and
    // ShowShopMenu(false), and none under its bare name.
    bool shop = std::string_view(op) == "ShowShopMenu";
    // The empty string stands for no argument and still gives the loop one pass, so one button.
    for (const char* arg : shop ? std::vector<const char*>{"true", "false"} : std::vector<const char*>{""}) {
      std::string name = std::string(op) + (*arg ? std::string("(") + arg + ")" : "");
      // The literal leaves the quote open before UIManager, and the one after the operation closes
      // it. The argument goes in unquoted, as a JSON boolean: "call": "UIManager.ShowShopMenu",
      // "arg": true.
      std::string call = std::string(R"({ "target": "UI", "call": "UIManager.)") + op + "\"" +
                         (*arg ? std::string(R"(, "arg": )") + arg : "") + " }";
      buttons += (buttons.empty() ? "" : ", ") + std::string(R"({ "name": ")") + name +
                 R"(", "components": [ { "class": "Button", "onClick": [ )" + call + " ] } ] }";
    }
  }
  // Every direct child of Canvas starts inactive, so a screen that Showing() lists was switched on
  // after loading. The buttons sit under Controls, outside Canvas, so hiding a screen does not
  // hide them.
  return R"({
    "objects": [
      { "name": "Player", "position": [-6.5, -1.03],
        "components": [ { "class": "SpriteDisplay" }, { "class": "Collider2D" }, { "class": "PlayerMovement" },
                        { "class": "MainPlayer", "hitPoints": 100, "acceptDamages": ["EnemyBody"], "respawnDelay": 2 } ] },
      { "name": "Spawner", "components": [ { "class": "EnemySpawner" } ] },
      { "name": "Audio",
        "components": [ { "class": "AudioManager", "gameMusicSource": "Audio/Music", "gameSoundsSource": "Audio/Sounds",
                          "startGameClip": "Audio/StartMusic" } ],
        "children": [
          { "name": "Music", "components": [ { "class": "AudioChannel", "clip": "sounds/beep.wav", "loop": true } ] },
          { "name": "StartMusic", "components": [ { "class": "AudioChannel", "clip": "sounds/beep.wav", "loop": true } ] },
          { "name": "Sounds", "components": [ { "class": "AudioChannel" } ] } ] },
      { "name": "Canvas", "components": [ { "class": "Canvas" } ],
        "children": [
          { "name": "MainMenu", "active": false, )" + fade + R"( "children": [ { "name": "SaveNotice", "active": false } ] },
          { "name": "Settings", "active": false,
            "children": [ { "name": "Volume", "components": [ { "class": "Slider", "value": 0.6 } ] },
                          )" + label("SoundOn") + ", " + label("SoundOff") + R"( ] },
          { "name": "Instructions", "active": false },
          { "name": "Skins", "active": false, "children": [ )" + label("Cash", "RichTextLabel") + R"( ] },
          { "name": "Shop", "active": false, "children": [ )" + label("Cash", "RichTextLabel") + R"( ] },
          { "name": "Backdrop", "active": false },
          { "name": "Pause", "active": false },
          { "name": "EndMenu", "active": false, )" + fade + R"(
            "children": [ )" + label("Result") + ", " + label("FinalScore") + ", " + label("Question") + ", " +
         label("NewBest") + ", " + label("RunCash") + R"( ] },
          { "name": "HUD", "active": false, )" + fade + R"(
            "children": [ )" + label("Time") + ", " + label("Score") + ", " + label("Health") + ", " + label("Level") +
         ", " + label("Cash") + ", " + label("Best", "RichTextLabel") + ", " + label("InvincibilityCaption", "RichTextLabel") +
         ", " + label("InvincibilitySeconds", "RichTextLabel") + ", " + label("MaxHealth") + ", " + label("GetReady") +
         R"(, { "name": "HealthBar", "components": [ { "class": "Image", "fillMethod": "Horizontal" } ] },
                          { "name": "Lives", "children": [ { "name": "Life1" }, { "name": "Life2" }, { "name": "Life3" },
                                                           { "name": "Life4" } ] } ] } ] },
      { "name": "UI",
        "components": [ { "class": "UIManager", "mainMenu": "Canvas/MainMenu", "controlsMenu": "Canvas/Settings",
          "shopMenu": "Canvas/Shop", "endMenu": "Canvas/EndMenu", "gameHUD": "Canvas/HUD",
          "instructionsMenu": "Canvas/Instructions", "customizationMenu": "Canvas/Skins", "backGround": "Canvas/Backdrop",
          "pauseMenu": "Canvas/Pause", "saveNotice": "Canvas/MainMenu/SaveNotice",
          "volumeSlider": "Canvas/Settings/Volume",
          "livesImages": ["Canvas/HUD/Lives/Life1", "Canvas/HUD/Lives/Life2", "Canvas/HUD/Lives/Life3", "Canvas/HUD/Lives/Life4"],
          "timeText": "Canvas/HUD/Time", "scoreText": "Canvas/HUD/Score", "healthText": "Canvas/HUD/Health",
          "levelText": "Canvas/HUD/Level", "cashText": "Canvas/HUD/Cash", "shopCashText": "Canvas/Shop/Cash",
          "customizationCashText": "Canvas/Skins/Cash", "highScoreText": "Canvas/HUD/Best",
          "InvincibilityText": "Canvas/HUD/InvincibilityCaption",
          "InvincibilityPlaceholderText": "Canvas/HUD/InvincibilitySeconds",
          "onButton": "Canvas/Settings/SoundOn", "offButton": "Canvas/Settings/SoundOff",
          "resultText": "Canvas/EndMenu/Result", "finalScoreText": "Canvas/EndMenu/FinalScore",
          "playAgainText": "Canvas/EndMenu/Question",
          "healthBar": "Canvas/HUD/HealthBar", "maxHealthText": "Canvas/HUD/MaxHealth", "livesPanel": "Canvas/HUD/Lives",
          "getReadyText": "Canvas/HUD/GetReady", "newBestText": "Canvas/EndMenu/NewBest",
          "runCashText": "Canvas/EndMenu/RunCash" } ] },
      { "name": "Controls", "children": [ )" + buttons + R"( ] },
      { "name": "Game",
        "components": [ { "class": "GameManager", "player": "Player", "enemySpawner": "Spawner",
                          "gameStage": ")" + o.stage + R"(", "testPickUps": false, "debugMessagesOn": false } ] }
    ] })";
}

class UiTest : public GameTest {
 protected:
  // Loads the level; its start hooks run in the first Step.
  void Build(const UiLevelOptions& o = {}) {
    lh::LoadResult r = Load(UiLevel(o));
    // A failed ASSERT leaves only Build, not the test that called it, and the pointers below stay
    // null.
    ASSERT_TRUE(r.ok) << r.error;
    ui = world.Find("UI")->GetComponent<UIManager>();
    gm = world.Find("Game")->GetComponent<GameManager>();
    // Comes from the game manager's static accessor, and must be set by loading alone, before any
    // Step.
    player = GameManager::MainPlayer();
    ASSERT_NE(player, nullptr);
  }
  // The object at a path below Canvas, active or not.
  lh::SceneObject& Screen(std::string_view path) {
    lh::Transform* t = world.Find("Canvas")->GetTransform().Find(path);
    // EXPECT, since ASSERT needs a function that returns nothing.
    EXPECT_NE(t, nullptr) << path;
    return t->Object();
  }
  // The object must carry a T, such as the Slider on "Settings/Volume", because the result is
  // dereferenced unchecked.
  template <class T>
  T& Widget(std::string_view path) {
    return *Screen(path).GetComponent<T>();
  }
  // A click on the level's button for an operation, as "ShowShopMenu(true)".
  void Click(std::string_view op) {
    lh::Transform* button = world.Find("Controls")->GetTransform().Find(op);
    ASSERT_NE(button, nullptr) << op;
    button->Object().GetComponent<lh::Button>()->Click();
  }
  // Works for MainMenu, EndMenu and HUD, and only in a level built with fadeGroups.
  float Alpha(std::string_view screen) { return Widget<lh::FadeGroup>(screen).Alpha(); }
  // The names of the active children of Canvas, sorted and joined by spaces.
  std::string Showing() {
    std::vector<std::string> names;
    // Looks at each child's own flag and goes no deeper, so SaveNotice inside MainMenu is not
    // listed. Backdrop is.
    for (lh::Transform* child : world.Find("Canvas")->GetTransform().Children())
      if (child->Object().ActiveSelf()) names.push_back(child->Object().Name());
    // Sorting frees the expected text from the order in the level: Pause and HUD give "HUD Pause".
    // With nothing active the result is empty.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (auto& n : names) joined += (joined.empty() ? "" : " ") + n;
    return joined;
  }
  // The name is Music, StartMusic or Sounds, the children of Audio.
  lh::AudioChannel& Channel(std::string_view name) {
    return *world.Find("Audio")->GetTransform().Find(name)->Object().GetComponent<lh::AudioChannel>();
  }

  // These three point into the world and are null until Build has run.
  UIManager* ui = nullptr;
  GameManager* gm = nullptr;
  MainPlayer* player = nullptr;
};

}  // namespace lhtest
