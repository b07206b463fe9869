// The second level, Storm, driven by scripts from a launch of the built game: the main menu's
// Storm button starts a run there at once, the bot plays it for two minutes, its Main menu
// buttons lead back to the first level's menu, and the money earned there is saved and kept.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/ScriptedRun.h"

namespace lhtest {
namespace {

using nlohmann::json;

class AppStorm : public ::testing::Test {
 protected:
  AppStorm() : scratch(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  // The report of a first launch (no save yet) after `frames` frames of `script`.
  json Launch(int frames, const std::string& script, std::vector<std::string> extra = {}) {
    std::filesystem::remove_all(scratch / "data");
    return ScriptedReport(scratch, frames, script, extra);
  }

  // The errors of a report but the missing save of a first launch.
  static json ErrorsBeyondTheFirstLaunch(const json& report) {
    json rest = json::array();
    for (const json& line : report["errors"])
      if (line.get<std::string>().find("player.fun") == std::string::npos) rest.push_back(line);
    return rest;
  }

  ScratchDir scratch;
};

TEST_F(AppStorm, TheStormButtonStartsARunThereAtOnceAndPlayStaysOnTheFirstLevel) {
  json menu = Launch(60, "");
  EXPECT_EQ(menu["level"], "level.json");

  json storm = Launch(120, "30 click Canvas/MainMenu/Storm\n");
  EXPECT_EQ(storm["level"], "storm.json");
  EXPECT_EQ(storm["stage"], "STAGE_1");
  EXPECT_EQ(storm["screens"], json::array({"HUD"}));
  EXPECT_EQ(storm["paused"], false);
  EXPECT_GT(storm["score"].get<int>(), 0);  // the run is going
  EXPECT_EQ(ErrorsBeyondTheFirstLaunch(storm), json::array());

  json play = Launch(120, "30 click Canvas/MainMenu/Play\n");
  EXPECT_EQ(play["level"], "level.json");
  EXPECT_EQ(play["stage"], "STAGE_1");
}

TEST_F(AppStorm, TwoMinutesOfTheBotOnStormLogNoErrorAndKeepTheSceneBounded) {
  // Opened on its own menu with --level; every five seconds a play again, so the bot plays on.
  // The same seed plays the same game, so shorter launches look at it along the way.
  std::string script = "10 click Canvas/MainMenu/Play\n";
  for (int frame = 300; frame < 7200; frame += 300)
    script += std::to_string(frame) + " click Canvas/EndMenu/Panel/PlayAgain\n";
  for (int frames : {1500, 2950, 4420, 5900, 7200}) {
    json report = Launch(frames, script,
                         {"--bot", "random", "--seed", "7", "--level", std::string(LH_SOURCE_DIR) + "/assets/storm.json"});
    EXPECT_EQ(report["level"], "storm.json");
    EXPECT_EQ(ErrorsBeyondTheFirstLaunch(report), json::array()) << frames;
    EXPECT_GT(report["highScore"].get<int>(), 0);
    int clones = 0, all = 0;
    for (auto& [name, count] : report["objects"].items()) {
      all += count.get<int>();
      if (name.find("(Clone)") != std::string::npos) clones += count.get<int>();
    }
    EXPECT_LE(clones, 40) << frames << " " << report["objects"];
    EXPECT_LE(all, 500) << frames << " " << report["objects"];  // about 470 live: the level, its screens and the clones
  }
}

TEST_F(AppStorm, PlayAgainReplaysStormAndMainMenuLeadsToTheFirstLevelsMenuWithTheMoneyKept) {
  // The bot plays Storm runs, again and again for two minutes, until it has earned money; the
  // last run ends by itself, then the end screen's buttons.
  std::string storm = "30 click Canvas/MainMenu/Storm\n";
  for (int frame = 330; frame < 7200; frame += 300)
    storm += std::to_string(frame) + " click Canvas/EndMenu/Panel/PlayAgain\n";
  const int over = 7200 + 60 * 60;  // the bot's last run has ended by then
  json end;
  std::string seed;
  for (int s = 1; s <= 30 && (end.is_null() || end["cash"] == 0); ++s) {
    seed = std::to_string(s);
    end = Launch(over, storm, {"--bot", "random", "--seed", seed});
  }
  ASSERT_EQ(end["stage"], "STAGE_END");
  ASSERT_GT(end["cash"].get<int>(), 0) << "no seed made money in Storm";
  EXPECT_EQ(end["level"], "storm.json");

  json again = Launch(over + 60, storm + std::to_string(over) + " click Canvas/EndMenu/Panel/PlayAgain\n",
                      {"--bot", "random", "--seed", seed});
  EXPECT_EQ(again["level"], "storm.json");
  EXPECT_EQ(again["stage"], "STAGE_1");
  EXPECT_EQ(again["screens"], json::array({"HUD"}));

  json back = Launch(over + 60, storm + std::to_string(over) + " click Canvas/EndMenu/Panel/MainMenu\n",
                     {"--bot", "random", "--seed", seed});
  EXPECT_EQ(back["level"], "level.json");
  EXPECT_EQ(back["stage"], "STAGE_INIT");
  EXPECT_EQ(back["screens"], json::array({"MainMenu"}));
  EXPECT_EQ(back["cash"], end["cash"]);
  EXPECT_EQ(back["highScore"], end["highScore"]);
  EXPECT_EQ(ErrorsBeyondTheFirstLaunch(back), json::array());
  PlayerDataReadResult saved = ReadSave(scratch);
  ASSERT_TRUE(saved.data) << saved.error;
  EXPECT_EQ(saved.data->money, end["cash"].get<int>());
}

TEST_F(AppStorm, ThePauseScreensMainMenuLeadsToTheFirstLevelsMenuToo) {
  json back = Launch(400, "30 click Canvas/MainMenu/Storm\n200 key Escape\n260 click Canvas/Pause/MainMenu\n");
  EXPECT_EQ(back["level"], "level.json");
  EXPECT_EQ(back["stage"], "STAGE_INIT");
  EXPECT_EQ(back["screens"], json::array({"MainMenu"}));
  EXPECT_EQ(back["paused"], false);
  EXPECT_EQ(ErrorsBeyondTheFirstLaunch(back), json::array());
}

// A Storm level that loads but lacks the screens a run goes through is refused as a broken
// one is: one line, and the player stays on the first level's menu rather than in an empty world.
TEST_F(AppStorm, AStormLevelWithoutTheGamesScreensIsRefusedAndTheMenuStays) {
  const std::filesystem::path assets = scratch / "assets";
  std::filesystem::copy(std::string(LH_SOURCE_DIR) + "/assets", assets, std::filesystem::copy_options::recursive);
  const std::string storm = (assets / "storm.json").string();
  const std::pair<const char*, const char*> cases[] = {
      {R"({ "objects": [] })", "the level has no UIManager with the game's screens"},
      {R"({ "objects": [ { "name": "Canvas", "children": [ { "name": "MainMenu" } ],
                           "components": [ { "class": "UIManager", "mainMenu": "Canvas/MainMenu" } ] } ] })",
       "the level's UIManager has no HUD, end screen"},
  };
  for (const auto& [level, why] : cases) {
    SCOPED_TRACE(why);
    WriteFile(storm, level);
    json report = Launch(120, "30 click Canvas/MainMenu/Storm\n", {"--assets", assets.string()});
    EXPECT_EQ(report["level"], "level.json");
    EXPECT_EQ(report["stage"], "STAGE_INIT");
    EXPECT_EQ(report["screens"], json::array({"MainMenu"}));
    json errors = ErrorsBeyondTheFirstLaunch(report);
    ASSERT_EQ(errors.size(), 1u) << errors;
    EXPECT_EQ(errors[0], "Cannot switch to the level " + storm + ", staying in " + (assets / "level.json").string() +
                             ": " + storm + ": " + why);
  }
}

}  // namespace
}  // namespace lhtest
