// The program run headless: its scripted input and its state report (its options and their
// exit statuses: ExitStatus_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace lhtest {
namespace {

using nlohmann::json;

// Runs the built game with no window and judges it by its exit status, its error output and the
// JSON report it writes. Each test works in a scratch directory named after it, where it writes
// its level or input script. An input script holds one command a line, led by the frame it falls
// on. Report runs the game and parses its report, while tests of a failing run or of pictures call
// RunGame themselves.
const std::string kDemo = std::string(LH_SOURCE_DIR) + "/assets/demo/level.json";

class AppHeadless : public ::testing::Test {
 protected:
  AppHeadless() : scratch(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  // Takes the arguments by value, so adding --state-out leaves the caller's list alone. A bad exit
  // status is recorded but does not stop the test.
  json Report(std::vector<std::string> args) {
    std::string path = (scratch / "state.json").string();
    args.insert(args.end(), {"--state-out", path});
    ProcessResult r = RunGame(args, scratch);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // With exceptions off, text that is not JSON gives a discarded value, which is why callers
    // assert is_object() before trusting fields.
    return json::parse(ReadFile(path), nullptr, false);
  }

  ScratchDir scratch;
};

TEST_F(AppHeadless, RunsTheDemoWithoutADisplayAndReports) {
  json report = Report({"--headless", "--level", kDemo, "--frames", "600"});
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["frames"], 600);
  EXPECT_EQ(report["objects"]["Camera"], 1);
  EXPECT_EQ(report["objects"]["Label"], 2);  // two objects of that name
  // Asked with contains, since operator[] on a missing key would insert a null.
  EXPECT_FALSE(report["objects"].contains("Spark"));  // templates are not in the level
  EXPECT_EQ(report["errors"], json::array());
  // Keys whose owners do not exist in the demo are left out.
  EXPECT_FALSE(report.contains("score"));
}

// The click, release 0 and the Jump press make one spark each. The last comes at frame 25 and is
// gone by 25 + 90 = 115, before the second run ends at 120.
TEST_F(AppHeadless, ScriptedInputClicksButtonsAndTaps) {
  WriteFile(scratch / "input.txt",
            "# a click, a tap and a jump, then nothing\n"
            "10 click Canvas/SpawnButton\n"
            "20 release 0\n\n"
            "25 press Jump\n"
            "26 release 1   # not a tap: no spark\n");
  json report = Report({"--headless", "--level", kDemo, "--frames", "60", "--input", (scratch / "input.txt").string()});
  EXPECT_EQ(report["objects"]["Spark(Clone)"], 3);
  // Each spark lives 1.5 s; 90 frames after the last one, all are gone.
  json later = Report({"--headless", "--level", kDemo, "--frames", "120", "--input", (scratch / "input.txt").string()});
  EXPECT_FALSE(later["objects"].contains("Spark(Clone)"));
}

TEST_F(AppHeadless, KeyLinesDriveTheDropAndTheReportGivesTheHerosLane) {
  struct Case {
    const char* keys;  // after the run has begun: one key every ten frames
    int lane;
    const char* level = "level.json";
  };
  // "Up Down Down Up" shows the lowest lane holds: 0, 1, 0, 0, 1. Without that stop it would end
  // in lane 0.
  for (Case c : {Case{"", 0}, Case{"Up Up", 2}, Case{"Up Up S", 1}, Case{"Up Up Down Down", 0},
                 Case{"Up Down Down Up", 1}, Case{"Up Up Down", 1, "storm.json"}}) {
    const std::string level = std::string(LH_SOURCE_DIR) + "/assets/" + c.level;
    std::string script = "10 click Canvas/MainMenu/Play\n";
    std::istringstream keys(c.keys);
    int frame = 40;
    // Four keys fall on frames 40, 50, 60 and 70, well before the run ends at 100. An empty list
    // adds no lines.
    for (std::string key; keys >> key; frame += 10) script += std::to_string(frame) + " key " + key + "\n";
    WriteFile(scratch / "input.txt", script);
    json report =
        Report({"--headless", "--level", level, "--frames", "100", "--input", (scratch / "input.txt").string()});
    EXPECT_EQ(report["playerLane"], c.lane) << c.keys << " in " << c.level;
  }
}

TEST_F(AppHeadless, SecondsAndTimeStepSetTheFrameCount) {
  // 2 s in steps of 0.25 s make 8 frames; without --dt a second is 60.
  EXPECT_EQ(Report({"--headless", "--level", kDemo, "--seconds", "2", "--dt", "0.25"})["frames"], 8);
  EXPECT_EQ(Report({"--headless", "--level", kDemo, "--seconds", "1"})["frames"], 60);
}

TEST_F(AppHeadless, ABrokenLevelStopsWithOneErrorLine) {
  WriteFile(scratch / "broken.json", R"({"objects": [ {"name": "A", "components": [ {"class": "Nope"} ]} ]})");
  ProcessResult r = RunGame({"--headless", "--frames", "10", "--level", (scratch / "broken.json").string()}, scratch);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("broken.json: object \"A\": unknown class \"Nope\""), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(AppHeadless, TheReportKeepsTheFirstHundredErrorLinesAndCountsTheRest) {
  std::string input = "1 click " + std::string(5000, 'x') + "\n2 click Bad\xff\xfeName\n";
  // One failing click a frame: 2 lines above and 148 here make 150 errors, so 100 are kept and 50
  // counted.
  for (int frame = 3; frame <= 150; ++frame) input += std::to_string(frame) + " click Nowhere\n";
  WriteFile(scratch / "input.txt", input);
  json report = Report({"--headless", "--level", kDemo, "--frames", "150", "--input", (scratch / "input.txt").string()});
  ASSERT_TRUE(report.is_object());
  // Must stop the test when short, since a missing entry would read as null and throw on
  // conversion to a string.
  ASSERT_EQ(report["errors"].size(), 100u);
  EXPECT_EQ(report["errorsOmitted"], 50);
  std::string longest = report["errors"][0], odd = report["errors"][1];
  EXPECT_LT(longest.size(), 2100u);
  EXPECT_TRUE(longest.ends_with("xxx...")) << longest.substr(0, 100);
  // Each of the two stray bytes becomes its own U+FFFD, EF BF BD in UTF-8.
  EXPECT_NE(odd.find("Bad\xEF\xBF\xBD\xEF\xBF\xBDName"), std::string::npos) << "bytes that are not UTF-8 are replaced";
}

TEST_F(AppHeadless, TheSameSeedAndInputGiveTheSameRun) {
  WriteFile(scratch / "input.txt", "5 release 0\n9 release 0\n14 click Canvas/SpawnButton\n");
  std::vector<std::string> args = {"--headless", "--level", kDemo, "--frames", "40", "--seed", "9",
                                   "--input", (scratch / "input.txt").string(), "--screenshot",
                                   (scratch / "a.png").string()};
  ProcessResult first = RunGame(args, scratch);
  // Works only while the picture's path is the last argument; all else stays the same for the
  // second run.
  args.back() = (scratch / "b.png").string();
  ProcessResult second = RunGame(args, scratch);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(second.exitCode, 0) << second.err;
  // Spark positions come from the seeded random numbers: the pictures match byte for byte.
  EXPECT_EQ(ReadFile(scratch / "a.png"), ReadFile(scratch / "b.png"));
}

}  // namespace
}  // namespace lhtest
