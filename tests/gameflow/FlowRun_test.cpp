// A run of the real program on a small level: the score clock, hits, the end of the run and
// a restart, seen through the state report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace lhtest {
namespace {

using nlohmann::json;

TEST(GameflowFlowRun, ScoreRisesHitsHurtTheRunEndsAndARestartBeginsAgain) {
  ScratchDir scratch("flow-run");
  std::string level = std::string(LH_SOURCE_DIR) + "/tests/data/levels/flow.json";
  auto report = [&](double seconds, const std::string& input = "") {
    std::vector<std::string> args = {"--headless", "--level", level, "--assets", std::string(LH_SOURCE_DIR) + "/tests/data",
                                     "--seconds", std::to_string(seconds), "--state-out", (scratch / "s.json").string()};
    if (!input.empty()) {
      WriteFile(scratch / "input.txt", input);
      args.insert(args.end(), {"--input", (scratch / "input.txt").string()});
    }
    std::filesystem::remove_all(scratch / "data");  // every run starts from a fresh save
    ProcessResult r = RunGame(args, scratch);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return json::parse(ReadFile(scratch / "s.json"));
  };

  json early = report(4.0);
  EXPECT_EQ(early["stage"], "STAGE_1");
  EXPECT_NEAR(early["score"].get<int>(), 20, 1);  // five points a second
  EXPECT_EQ(early["hitPoints"], 100);              // no enemy has arrived yet
  EXPECT_EQ(early["maxHitPoints"], 100);

  json hurt = report(8.0);
  EXPECT_EQ(hurt["stage"], "STAGE_1");
  EXPECT_LT(hurt["hitPoints"].get<int>(), 100);
  EXPECT_EQ(hurt["hitPoints"].get<int>() % 25, 0);

  json over = report(40.0);
  EXPECT_EQ(over["stage"], "STAGE_END");
  int finalScore = over["score"].get<int>();
  EXPECT_GT(finalScore, 40);
  // A fresh save, and this level has no audio or UI manager; nothing else went wrong.
  json errors = over["errors"];
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].get<std::string>().find("Loading failed file not found in "), std::string::npos);
  for (size_t i = 1; i < errors.size(); ++i)
    EXPECT_TRUE(errors[i] == "No Audio Manager Present !!!" || errors[i] == "No UI Manager Present !!!") << errors[i];

  json restarted = report(40.05, "2400 click Canvas/Restart\n");
  EXPECT_EQ(restarted["stage"], "STAGE_1");
  EXPECT_LE(restarted["score"].get<int>(), 1);
  EXPECT_EQ(restarted["lives"], 3);
}

}  // namespace
}  // namespace lhtest
