// Runs of the built game recorded and played back: headless, with the bot, and from a real
// window under Xvfb. A replay must give the run it recorded, and never touch the save of the
// data directory it was recorded in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace lhtest {
namespace {

using nlohmann::json;

class ReplayRun : public ::testing::Test {
 protected:
  ReplayRun() : scratch(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  // Plays `replay` headless in the temporary data directory of its own; its report's text.
  std::string Replay(const std::string& replay, int expectCode = 0) {
    std::string report = (scratch / "replayed.json").string();
    std::filesystem::remove(report);
    last = RunShell(
        Quote(LH_APP_BINARY) + " --headless --verbose --replay " + Quote(replay) + " --state-out " + Quote(report),
        scratch.Path());
    EXPECT_EQ(last.exitCode, expectCode) << last.err;
    return ReadFile(report);
  }
  // A headless run with `args` and the script file `script`, recorded to `name`.replay with
  // its report in `name`.json; the path of each.
  struct Recorded {
    std::string replay, report;
  };
  Recorded RecordHeadless(const std::string& name, const std::string& script, std::vector<std::string> args) {
    Recorded r{(scratch / (name + ".replay")).string(), (scratch / (name + ".json")).string()};
    args.insert(args.end(),
                {"--headless", "--input", (scratch / script).string(), "--record", r.replay, "--state-out", r.report});
    ProcessResult run = RunGame(args, scratch);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return r;
  }
  // The game in a window under Xvfb (software drawn, silent), its data directory in the scratch.
  ProcessResult RunInWindow(const std::string& args) {
    return RunShell("ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1600x1000x24' " + Quote(LH_APP_BINARY) +
                        " --software --data-dir " + Quote((scratch / "data").string()) + " " + args,
                    scratch.Path());
  }
  // Where the replay said it played.
  std::string PlayedIn() const {
    const std::string said = "Playing the replay ", in = " in ";
    std::string all = last.out + last.err;
    size_t at = all.find(said);
    if (at == std::string::npos || (at = all.find(in, at + said.size())) == std::string::npos) return "";
    at += in.size();
    return all.substr(at, all.find_first_of(" \n", at) - at);
  }

  ScratchDir scratch;
  ProcessResult last;
};

// A minute of play from the main menu: the settings' volume slider, a run of taps, super
// jumps and key presses with a pause in it, and play again after the run ends.
std::string AMinuteOfPlay() {
  std::string script =
      "10 click Canvas/MainMenu/Settings\n20 slide Canvas/Settings/Volume 0.3\n30 click Canvas/Settings/Back\n"
      "40 click Canvas/MainMenu/Play\n900 key Escape\n960 key Escape\n";
  for (int frame = 60; frame < 3600; frame += 37) script += std::to_string(frame) + " release 0\n";
  for (int frame = 100; frame < 3600; frame += 290) script += std::to_string(frame) + " release 1\n";
  for (int frame = 150; frame < 3600; frame += 410) script += std::to_string(frame) + " key Down\n";
  for (int frame = 1200; frame < 3600; frame += 300)
    script += std::to_string(frame) + " click Canvas/EndMenu/Panel/PlayAgain\n";
  return script;
}

TEST_F(ReplayRun, AMinuteRecordedHeadlessReplaysToTheSameReportByteForByte) {
  WriteFile(scratch / "minute.txt", AMinuteOfPlay());
  Recorded run = RecordHeadless("minute", "minute.txt", {"--frames", "3600"});
  ASSERT_FALSE(HasFailure());
  std::string original = ReadFile(run.report);
  json summary = json::parse(original);
  ASSERT_EQ(summary["frames"], 3600);
  ASSERT_GT(summary["highScore"].get<int>(), 0) << "the minute played a run";
  ASSERT_EQ(summary["volume"], 0.30000001192092896);
  std::string save = ReadFile(scratch / "data/player.fun");

  EXPECT_EQ(Replay(run.replay), original);
  EXPECT_EQ(ReadFile(scratch / "data/player.fun"), save) << "the replay wrote over the save it was recorded beside";
  std::string playedIn = PlayedIn();
  ASSERT_FALSE(playedIn.empty()) << last.out << last.err;
  EXPECT_FALSE(std::filesystem::exists(playedIn)) << "the replay's data directory outlived it";
}

TEST_F(ReplayRun, ARunThatSwitchesLevelsReplaysAcrossTheSwitches) {
  // Storm from the main menu, back to the first level's menu through the pause screen, and a
  // run there: three worlds, one replay.
  std::string script =
      "10 click Canvas/MainMenu/Storm\n600 key Escape\n620 click Canvas/Pause/MainMenu\n"
      "700 click Canvas/MainMenu/Play\n";
  for (int frame = 50; frame < 1500; frame += 45) script += std::to_string(frame) + " release 0\n";
  WriteFile(scratch / "switch.txt", script);
  Recorded run = RecordHeadless("switch", "switch.txt", {"--frames", "1500"});
  ASSERT_FALSE(HasFailure());
  std::string original = ReadFile(run.report);
  ASSERT_EQ(json::parse(original)["level"], "level.json");
  EXPECT_EQ(Replay(run.replay), original);
}

TEST_F(ReplayRun, TheBotsTapsAndTheSaveARunBeganFromAreInTheReplay) {
  // A first run earns cash and a best score; the second, recorded, starts from that save,
  // which the replay must start from too (the money multiplier, the best score).
  WriteFile(scratch / "shop.txt", "10 click Canvas/MainMenu/Play\n");
  ASSERT_EQ(
      RunGame({"--headless", "--frames", "1500", "--autoplay", "--input", (scratch / "shop.txt").string()}, scratch)
          .exitCode,
      0);
  Recorded run = RecordHeadless("bot", "shop.txt", {"--seconds", "40", "--autoplay", "--seed", "5"});
  ASSERT_FALSE(HasFailure());
  std::string header = ReadFile(run.replay).substr(0, 200);
  EXPECT_EQ(header.find("save=-"), std::string::npos) << header;
  EXPECT_NE(ReadFile(run.replay).find(" release 0\n"), std::string::npos) << "the bot's taps are recorded";
  EXPECT_EQ(Replay(run.replay), ReadFile(run.report));
}

TEST_F(ReplayRun, AWindowedRunReplaysHeadlessToTheSameScoreAndCash) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  WriteFile(scratch / "play.txt",
            "10 click Canvas/MainMenu/Play\n40 release 0\n80 release 0\n100 key Up\n120 release 1\n150 key Down\n"
            "170 release 0\n");
  std::string recorded = (scratch / "window.replay").string(), report = (scratch / "window.json").string();
  // Three seconds of play in a window, at the display's pace; the seed is the clock's.
  ProcessResult r = RunInWindow("--frames 200 --input " + Quote((scratch / "play.txt").string()) + " --record " +
                                Quote(recorded) + " --state-out " + Quote(report));
  if (r.exitCode != 0 && r.err.find("Xvfb failed to start") != std::string::npos)
    GTEST_SKIP() << "no X server could start: " << r.err;
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json window = json::parse(ReadFile(report));
  EXPECT_EQ(window["frames"], 200) << "a windowed run counts fixed steps";
  EXPECT_EQ(window["stage"], "STAGE_1");

  json replayed = json::parse(Replay(recorded), nullptr, false);
  ASSERT_TRUE(replayed.is_object());
  for (const char* key : {"score", "cash", "hitPoints", "playerLane", "sceneHash", "frames"})
    EXPECT_EQ(replayed[key], window[key]) << key;
}

TEST_F(ReplayRun, TheEndOfAWindowedRunKeepsItsReplayInTheDataDirectory) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // Standing still in the lowest lane, this seed's run ends within twelve seconds.
  WriteFile(scratch / "play.txt", "10 click Canvas/MainMenu/Play\n");
  std::string report = (scratch / "window.json").string();
  ProcessResult r = RunInWindow("--seed 1 --frames 760 --input " + Quote((scratch / "play.txt").string()) +
                                " --state-out " + Quote(report));
  if (r.exitCode != 0 && r.err.find("Xvfb failed to start") != std::string::npos)
    GTEST_SKIP() << "no X server could start: " << r.err;
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json window = json::parse(ReadFile(report));
  ASSERT_EQ(window["stage"], "STAGE_END");

  std::vector<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(scratch / "data/replays")) kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].extension(), ".replay");
  json replayed = json::parse(Replay(kept[0].string()), nullptr, false);
  ASSERT_TRUE(replayed.is_object());
  EXPECT_EQ(replayed["stage"], "STAGE_END");
  for (const char* key : {"score", "cash", "highScore", "gameTime"}) EXPECT_EQ(replayed[key], window[key]) << key;
}

TEST_F(ReplayRun, ADamagedOrForeignFileIsRefusedAndNoSaveIsEverOverwritten) {
  WriteFile(scratch / "script.txt", "10 click Canvas/MainMenu/Play\n");
  WriteFile(scratch / "cut.replay", "# lanehop replay 1 seed=3 steps=600 dt=0.0166666675 save=AAE");
  // A file that is not a replay is broken content (1); one that is not there, a bad path (2).
  for (auto [file, status] : {std::pair{"script.txt", 1}, std::pair{"cut.replay", 1}, std::pair{"missing.replay", 2}}) {
    Replay((scratch / file).string(), status);
    EXPECT_NE(last.err.find(file), std::string::npos) << last.err;
    EXPECT_EQ(std::count(last.err.begin(), last.err.end(), '\n'), 1) << last.err;
  }
  // A replay given a data directory with a save in it refuses, and leaves the save alone.
  std::string recorded = (scratch / "r.replay").string();
  ASSERT_EQ(
      RunGame({"--headless", "--frames", "60", "--input", (scratch / "script.txt").string(), "--record", recorded},
              scratch)
          .exitCode,
      0);
  std::string save = ReadFile(scratch / "data/player.fun");
  ASSERT_FALSE(save.empty());
  ProcessResult r = RunGame({"--headless", "--replay", recorded}, scratch);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("holds a save already"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(scratch / "data/player.fun"), save);
}

}  // namespace
}  // namespace lhtest
