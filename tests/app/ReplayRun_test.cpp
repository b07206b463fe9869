// Runs of the built game recorded and played back: headless, with the bot, and from a real
// window under Xvfb. A replay must give the run it recorded, and never touch the save of the
// data directory it was recorded in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/Replay.h"
#include "app/ScriptedInput.h"
#include "support/Process.h"

namespace lhtest {
namespace {

using nlohmann::json;

class AppReplayRun : public ::testing::Test {
 protected:
  AppReplayRun() : scratch(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  // Plays `replay` headless in the temporary data directory of its own; its report's text.
  // Not verbose, the terminal shows only what the player is told.
  std::string Replay(const std::string& replay, int expectCode = 0, bool verbose = true) {
    std::string report = (scratch / "replayed.json").string();
    std::filesystem::remove(report);
    last = RunShell(Quote(LH_APP_BINARY) + " --headless" + (verbose ? " --verbose" : "") + " --replay " +
                        Quote(replay) + " --state-out " + Quote(report),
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

  // The lines of the error output.
  size_t ErrorLines() const { return std::count(last.err.begin(), last.err.end(), '\n'); }

  ScratchDir scratch;
  ProcessResult last;
};

// A replay's start and its event lines, from the file.
struct ReplayParts {
  lh::app::ReplayStart start;
  std::string events;
};
ReplayParts Parts(const std::string& text) {
  ReplayParts parts;
  lh::app::ScriptedInput script;
  std::string error;
  EXPECT_TRUE(lh::app::ParseReplay(text, "replay", parts.start, script, error)) << error;
  size_t from = text.find('\n') + 1, to = text.rfind('\n', text.size() - 2) + 1;
  parts.events = text.substr(from, to - from);
  return parts;
}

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

TEST_F(AppReplayRun, AMinuteRecordedHeadlessReplaysToTheSameReportByteForByte) {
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

TEST_F(AppReplayRun, ARunThatSwitchesLevelsReplaysAcrossTheSwitches) {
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

TEST_F(AppReplayRun, TheBotsTapsAndTheSaveARunBeganFromAreInTheReplay) {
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

TEST_F(AppReplayRun, AWindowedRunReplaysHeadlessToTheSameScoreAndCash) {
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

TEST_F(AppReplayRun, TheEndOfAWindowedRunKeepsItsReplayInTheDataDirectory) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // Standing still in the lowest lane, this seed's run ends at its 455th step (7.4 s into the
  // run): a window paces its steps in real time, so the seed is the one whose run ends soonest.
  WriteFile(scratch / "play.txt", "10 click Canvas/MainMenu/Play\n");
  std::string report = (scratch / "window.json").string();
  ProcessResult r = RunInWindow("--seed 6 --frames 520 --input " + Quote((scratch / "play.txt").string()) +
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

TEST_F(AppReplayRun, ADamagedOrForeignFileIsRefusedAndNoSaveIsEverOverwritten) {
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

TEST_F(AppReplayRun, ACutOrEditedReplayIsRefusedWithOneLine) {
  WriteFile(scratch / "minute.txt", AMinuteOfPlay());
  Recorded run = RecordHeadless("minute", "minute.txt", {"--frames", "1200"});
  ASSERT_FALSE(HasFailure());
  const std::string whole = ReadFile(run.replay);
  const size_t closing = whole.rfind('\n', whole.size() - 2) + 1;
  const size_t lastEvent = whole.rfind('\n', closing - 2) + 1;
  std::string edited = whole;
  edited.replace(edited.find("\n40 click"), 9, "\n41 click");
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"cut.replay", whole.substr(0, closing), "does not end in its closing line"},
      {"cut-twice.replay", whole.substr(0, lastEvent), "does not end in its closing line"},
      {"cut-inside.replay", whole.substr(0, whole.size() - 3), "do not match its closing line"},
      {"edited.replay", edited, "do not match its closing line"},
  };
  for (const Case& c : cases) {
    WriteFile(scratch / c.name, c.text);
    EXPECT_EQ(Replay((scratch / c.name).string(), 1, /*verbose=*/false), "") << c.name << " played";
    EXPECT_NE(last.err.find(std::string(c.name) + ": a damaged replay"), std::string::npos) << last.err;
    EXPECT_NE(last.err.find(c.says), std::string::npos) << last.err;
    EXPECT_EQ(ErrorLines(), 1u) << last.err;
  }
  EXPECT_EQ(Replay(run.replay, 0, /*verbose=*/false), ReadFile(run.report)) << "the whole file plays";
  EXPECT_EQ(last.err, "");
}

TEST_F(AppReplayRun, AnOlderReplayOrOneOfAnotherVersionPlaysWithOneWarning) {
  WriteFile(scratch / "minute.txt", AMinuteOfPlay());
  Recorded run = RecordHeadless("minute", "minute.txt", {"--frames", "1200"});
  ASSERT_FALSE(HasFailure());
  const std::string whole = ReadFile(run.replay);
  // The version `lanehop --version` prints is the one the replay names.
  ProcessResult version = RunShell(Quote(LH_APP_BINARY) + " --version", scratch.Path());
  ASSERT_TRUE(version.out.starts_with("lanehop ")) << version.out;
  const std::string game = version.out.substr(8, version.out.find('\n') - 8);
  EXPECT_NE(whole.substr(0, whole.find('\n')).find(" game=" + game + " "), std::string::npos) << whole.substr(0, 200);

  ReplayParts parts = Parts(whole);
  std::string header = whole.substr(0, whole.find('\n'));
  header.replace(header.find(" game="), 6 + game.size(), "");
  header.replace(header.find("replay 2"), 8, "replay 1");
  WriteFile(scratch / "older.replay", header + "\n" + parts.events);  // as replays were before the closing line
  parts.start.game = "0.9.0";
  WriteFile(scratch / "other.replay", lh::app::ReplayText(parts.start, parts.events));
  const std::pair<const char*, std::string> cases[] = {
      {"older.replay", "cannot be checked"},
      {"other.replay", "recorded by Lanehop 0.9.0, played by Lanehop " + game},
  };
  for (const auto& [name, says] : cases) {
    EXPECT_EQ(Replay((scratch / name).string(), 0, /*verbose=*/false), ReadFile(run.report)) << name;
    EXPECT_TRUE(last.err.starts_with("lanehop: ")) << last.err;
    EXPECT_NE(last.err.find(std::string(name) + ": "), std::string::npos) << last.err;
    EXPECT_NE(last.err.find(says), std::string::npos) << last.err;
    EXPECT_EQ(ErrorLines(), 1u) << last.err;
  }
}

TEST_F(AppReplayRun, ALevelOutsideTheAssetsDirectoryIsRefusedUnread) {
  // A file that is not a level: the JSON reader's error would show its line.
  const std::filesystem::path secret = scratch / "secret.json";
  WriteFile(secret, "\"root:x:0:0:the secret line\n");
  const std::filesystem::path assets = std::string(LH_SOURCE_DIR) + "/assets";
  lh::app::ReplayStart start;
  start.steps = 60;
  for (std::string level : {secret.string(), secret.lexically_relative(assets).string()}) {
    start.level = level;
    const std::string older = "# lanehop replay 1 seed=1 steps=60 dt=0.0166666675 save=- level=" + level + "\n";
    for (const std::string& text : {lh::app::ReplayText(start, "10 release 0\n"), older + "10 release 0\n"}) {
      WriteFile(scratch / "out.replay", text);
      EXPECT_EQ(Replay((scratch / "out.replay").string(), 2, /*verbose=*/false), "") << text;
      EXPECT_NE(last.err.find("out.replay: its level"), std::string::npos) << last.err;
      EXPECT_EQ(last.err.find("secret line"), std::string::npos) << last.err;
      EXPECT_EQ(ErrorLines(), 1u) << last.err;
    }
  }
  // A run on a level outside the assets directory is recorded, but says its replay will not play.
  std::filesystem::copy_file(assets / "level.json", scratch / "mine.json");
  ProcessResult run = RunGame({"--headless", "--frames", "30", "--level", (scratch / "mine.json").string(), "--record",
                               (scratch / "mine.replay").string()},
                              scratch);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("the replay of this run will not play back"), std::string::npos) << run.err;
  Replay((scratch / "mine.replay").string(), 2, /*verbose=*/false);
  EXPECT_NE(last.err.find("is not a relative path"), std::string::npos) << last.err;
}

}  // namespace
}  // namespace lhtest
