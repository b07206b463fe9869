// The game's screens driven by scripts from a fresh launch, as a player goes through them: the
// main menu, a run and its end, play again, back to the menu, the settings' save read back by
// the next launch, and a pause.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/ScriptedRun.h"

namespace lhtest {
namespace {

using nlohmann::json;

class AppScreens : public ::testing::Test {
 protected:
  AppScreens() : scratch(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  // The report after `frames` frames of a launch on the scratch data directory with `script`.
  json Report(int frames, const std::string& script = "") { return ScriptedReport(scratch, frames, script); }
  // The same from a first launch: no data directory yet.
  json FirstLaunch(int frames, const std::string& script = "") {
    std::filesystem::remove_all(scratch / "data");
    return Report(frames, script);
  }

  ScratchDir scratch;
};

TEST_F(AppScreens, FromLaunchTheMenuThenARunItsEndPlayAgainAndBackToTheMenu) {
  json menu = FirstLaunch(120);
  EXPECT_EQ(menu["stage"], "STAGE_INIT");
  EXPECT_EQ(menu["screens"], json::array({"MainMenu"}));
  EXPECT_EQ(menu["paused"], false);

  // However long the menu showed, the run starts from nothing.
  for (int play : {30, 1800}) {
    SCOPED_TRACE(play);
    json run = FirstLaunch(play + 60, std::to_string(play) + " click Canvas/MainMenu/Play\n");
    EXPECT_EQ(run["stage"], "STAGE_1");
    EXPECT_EQ(run["screens"], json::array({"HUD"}));
    EXPECT_LE(run["score"].get<int>(), 5);
  }

  // Left alone, the run ends on the end screen.
  const std::string play = "30 click Canvas/MainMenu/Play\n";
  const int over = 30 + 90 * 60;
  json end = FirstLaunch(over, play);
  EXPECT_EQ(end["stage"], "STAGE_END");
  EXPECT_EQ(end["screens"], json::array({"EndMenu"}));

  json again = FirstLaunch(over + 1, play + std::to_string(over + 1) + " click Canvas/EndMenu/Panel/PlayAgain\n");
  EXPECT_EQ(again["stage"], "STAGE_1");
  EXPECT_EQ(again["score"], 0);
  EXPECT_EQ(again["screens"], json::array({"HUD"}));

  json back = FirstLaunch(over + 1, play + std::to_string(over + 1) + " click Canvas/EndMenu/Panel/MainMenu\n");
  EXPECT_EQ(back["stage"], "STAGE_INIT");
  EXPECT_EQ(back["screens"], json::array({"MainMenu"}));
  EXPECT_EQ(back["errors"].size(), 1u) << back["errors"];  // only the missing save of a first launch
}

TEST_F(AppScreens, TheKeyboardMovesTheFocusAndPressesTheButtonsOfEveryScreen) {
  // Down from Play lands on Shop (the left one of the row below), and down again on Settings.
  const std::string toSettings = "10 key Down\n11 key Down\n13 key Return\n";
  json settings = FirstLaunch(20, toSettings);
  const double startVolume = settings["volume"].get<double>();
  EXPECT_EQ(settings["screens"], json::array({"Settings"}));
  EXPECT_EQ(settings["stage"], "STAGE_INIT");  // Return and Down start nothing on a screen
  // Its first button (sound on, top left) has the focus; up from the top row wraps round to
  // Back at the bottom, and Space presses it.
  json back = FirstLaunch(30, toSettings + "20 key Up\n21 key Space\n");
  EXPECT_EQ(back["screens"], json::array({"MainMenu"}));
  // Below the sound switches, the volume: Left turns it down a tenth a press.
  json quieter = FirstLaunch(30, toSettings + "20 key Down\n21 key Left\n22 key Left\n");
  EXPECT_NEAR(quieter["volume"].get<double>(), startVolume - 0.2, 1e-4);

  // Space on the main menu plays; in the run Space and Up are the game's jump, not a press.
  json run = FirstLaunch(200, "10 key Space\n100 key Space\n150 key Up\n");
  EXPECT_EQ(run["stage"], "STAGE_1");
  EXPECT_EQ(run["screens"], json::array({"HUD"}));
  EXPECT_EQ(run["paused"], false);
}

// Esc leaves a screen as its Back button does; on the main menu it does nothing, and over a
// paused run it goes back a step as before.
TEST_F(AppScreens, EscapeLeavesEachScreenAsItsBackButtonDoes) {
  struct Case {
    const char* open;  // the script up to the Escape at frame 200
    json showing;      // the screens showing after it
  };
  const std::string play = "10 click Canvas/MainMenu/Play\n100 key Escape\n";
  const Case cases[] = {
      {"10 click Canvas/MainMenu/Shop\n", json::array({"MainMenu"})},
      {"10 click Canvas/MainMenu/Skins\n", json::array({"MainMenu"})},
      {"10 click Canvas/MainMenu/Settings\n", json::array({"MainMenu"})},
      {"10 click Canvas/MainMenu/HowToPlay\n", json::array({"MainMenu"})},
      {"", json::array({"MainMenu"})},  // the main menu: nothing
      {"10 click Canvas/MainMenu/Settings\n20 key Escape\n30 click Canvas/MainMenu/Shop\n", json::array({"MainMenu"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    json before = FirstLaunch(199, c.open);
    json after = FirstLaunch(210, std::string(c.open) + "200 key Escape\n");
    if (*c.open) {
      EXPECT_NE(before["screens"], c.showing) << "a screen shows before the Escape";
    }
    EXPECT_EQ(after["screens"], c.showing);
    EXPECT_EQ(after["stage"], "STAGE_INIT");
    EXPECT_EQ(after["frames"], 210) << "Esc never quits";
  }
  // Over a paused run: from the settings back to the pause screen, from there back to the run.
  json settings = FirstLaunch(210, play + "110 click Canvas/Pause/Settings\n200 key Escape\n");
  EXPECT_EQ(settings["screens"], json::array({"HUD", "Pause"}));
  EXPECT_EQ(settings["paused"], true);
  json run = FirstLaunch(210, play + "110 click Canvas/Pause/Settings\n200 key Escape\n205 key Escape\n");
  EXPECT_EQ(run["screens"], json::array({"HUD"}));
  EXPECT_EQ(run["paused"], false);
}

TEST_F(AppScreens, HowToPlayTurnsItsPagesByTheirPathsAndBackLeadsToTheMenu) {
  const std::string open = "10 click Canvas/MainMenu/HowToPlay\n"
                           "15 click Canvas/HowToPlay/Tabs/DodgeAndCatch\n"
                           "20 click Canvas/HowToPlay/Tabs/TokensAndStorm\n"
                           "25 click Canvas/HowToPlay/Tabs/Controls\n";
  json pages = FirstLaunch(30, open);
  EXPECT_EQ(pages["screens"], json::array({"HowToPlay"}));
  json back = FirstLaunch(40, open + "30 click Canvas/HowToPlay/Back\n");
  EXPECT_EQ(back["screens"], json::array({"MainMenu"}));
  EXPECT_EQ(back["errors"].size(), 1u) << back["errors"];  // only the missing save: every path was there
}

TEST_F(AppScreens, SoundSwitchedOffInTheSettingsIsSavedAndTheNextLaunchReadsItBack) {
  json first = FirstLaunch(40,
                      "10 click Canvas/MainMenu/Settings\n"
                      "20 click Canvas/Settings/SoundOff\n"
                      "30 click Canvas/Settings/Back\n");
  EXPECT_EQ(first["sounds"], false);
  EXPECT_EQ(first["screens"], json::array({"MainMenu"}));
  PlayerDataReadResult saved = ReadSave(scratch);
  ASSERT_TRUE(saved.data) << saved.error;
  EXPECT_FALSE(saved.data->sounds);

  json second = Report(5);
  EXPECT_EQ(second["sounds"], false);
  EXPECT_NEAR(second["volume"].get<double>(), 0.6, 1e-6);
  EXPECT_EQ(second["errors"], json::array());
}

TEST_F(AppScreens, EscapeFreezesTheRunUnderThePauseScreenAndEscapeGoesOnFromTheSameValues) {
  const std::string script = "10 click Canvas/MainMenu/Play\n200 key Escape\n400 key Escape\n";
  json pressed = FirstLaunch(200, script);  // the frame of the key is a whole one, then the pause
  json during = Report(300, script), last = Report(400, script), after = Report(401, script);
  EXPECT_EQ(pressed["paused"], true);
  EXPECT_EQ(during["paused"], true);
  EXPECT_EQ(during["screens"], json::array({"HUD", "Pause"}));
  for (const json* r : {&during, &last}) {
    EXPECT_EQ((*r)["score"], pressed["score"]);
    EXPECT_EQ((*r)["gameTime"], pressed["gameTime"]);
    EXPECT_EQ((*r)["objects"], pressed["objects"]);
  }
  EXPECT_EQ(last["paused"], false);  // the second Escape ends the pause in its frame
  EXPECT_EQ(last["screens"], json::array({"HUD"}));
  EXPECT_NEAR(after["gameTime"].get<double>(), pressed["gameTime"].get<double>() + 1.0 / 60.0, 1e-5);
  EXPECT_GE(after["score"].get<int>(), pressed["score"].get<int>());

  // A run paused for good still ends: --seconds counts the paused frames too.
  WriteFile(scratch / "input.txt", "10 click Canvas/MainMenu/Play\n30 key P\n");
  std::string path = (scratch / "state.json").string();
  ProcessResult r = RunGame({"--headless", "--seconds", "5", "--input", (scratch / "input.txt").string(),
                             "--state-out", path},
                            scratch);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json stuck = json::parse(ReadFile(path), nullptr, false);
  EXPECT_EQ(stuck["frames"], 300);
  EXPECT_EQ(stuck["paused"], true);
}

}  // namespace
}  // namespace lhtest
