// The program run headless: its arguments, its scripted input and its state report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace lhtest {
namespace {

using nlohmann::json;

const std::string kDemo = std::string(LH_SOURCE_DIR) + "/assets/demo/level.json";

class Headless : public ::testing::Test {
 protected:
  Headless() : scratch(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  json Report(std::vector<std::string> args) {
    std::string path = (scratch / "state.json").string();
    args.insert(args.end(), {"--state-out", path});
    ProcessResult r = RunGame(args, scratch);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return json::parse(ReadFile(path), nullptr, false);
  }

  ScratchDir scratch;
};

TEST_F(Headless, RunsTheDemoWithoutADisplayAndReports) {
  json report = Report({"--headless", "--level", kDemo, "--frames", "600"});
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["frames"], 600);
  EXPECT_EQ(report["objects"]["Camera"], 1);
  EXPECT_EQ(report["objects"]["Label"], 2);  // two objects of that name
  EXPECT_FALSE(report["objects"].contains("Spark"));  // templates are not in the level
  EXPECT_EQ(report["errors"], json::array());
  // Keys whose owners do not exist in the demo are left out.
  EXPECT_FALSE(report.contains("score"));
}

TEST_F(Headless, ScriptedInputClicksButtonsAndTaps) {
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

TEST_F(Headless, SecondsAndTimeStepSetTheFrameCount) {
  EXPECT_EQ(Report({"--headless", "--level", kDemo, "--seconds", "2", "--dt", "0.25"})["frames"], 8);
  EXPECT_EQ(Report({"--headless", "--level", kDemo, "--seconds", "1"})["frames"], 60);
}

TEST_F(Headless, BadArgumentsPrintUsageAndExitWithTwo) {
  WriteFile(scratch / "bad-input.txt", "10 press Jump\nsoon release 0\n");
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"}, {"--frames"}, {"--frames", "ten"}, {"--frames", "-1"}, {"--dt", "0"},
      {"--dt", "nan"}, {"--window", "12x"}, {"--seed", "-3"}, {"--level", ""},
      {"--headless", "--level", kDemo, "--input", (scratch / "bad-input.txt").string()},
      {"--headless", "--input", (scratch / "missing.txt").string()},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
    ProcessResult r = RunGame(args, scratch);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("lanehop: "), std::string::npos) << r.err;
  }
  EXPECT_NE(RunGame({"--frames"}, scratch).err.find("usage: lanehop"), std::string::npos);
  ProcessResult help = RunGame({"--help"}, scratch);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST_F(Headless, ABrokenLevelStopsWithOneErrorLine) {
  WriteFile(scratch / "broken.json", R"({"objects": [ {"name": "A", "components": [ {"class": "Nope"} ]} ]})");
  ProcessResult r = RunGame({"--headless", "--frames", "10", "--level", (scratch / "broken.json").string()}, scratch);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("broken.json: object \"A\": unknown class \"Nope\""), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(Headless, TheSameSeedAndInputGiveTheSameRun) {
  WriteFile(scratch / "input.txt", "5 release 0\n9 release 0\n14 click Canvas/SpawnButton\n");
  std::vector<std::string> args = {"--headless", "--level", kDemo, "--frames", "40", "--seed", "9",
                                   "--input", (scratch / "input.txt").string(), "--screenshot",
                                   (scratch / "a.png").string()};
  ProcessResult first = RunGame(args, scratch);
  args.back() = (scratch / "b.png").string();
  ProcessResult second = RunGame(args, scratch);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(second.exitCode, 0) << second.err;
  // Spark positions come from the seeded random numbers: the pictures match byte for byte.
  EXPECT_EQ(ReadFile(scratch / "a.png"), ReadFile(scratch / "b.png"));
}

}  // namespace
}  // namespace lhtest
