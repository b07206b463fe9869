// The bot in the real game, headless: it starts the run from the main menu, ends on the end
// screen with the run's time, plays again when told to, and plays the same game for a seed;
// and the command line that sets it up.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "support/Process.h"

namespace lhtest {
namespace {

using nlohmann::json;

// A quick death: Storm with a slow bot.
const std::vector<std::string> kSlowOnStorm = {
    "--level", std::string(LH_SOURCE_DIR) + "/assets/storm.json", "--bot-reaction", "2", "--seed", "3"};

json Report(const std::string& name, double seconds, std::vector<std::string> args) {
  ScratchDir scratch(name);
  std::vector<std::string> all = {"--headless", "--seconds",   std::to_string(seconds),
                                  "--autoplay", "--state-out", (scratch / "state.json").string()};
  all.insert(all.end(), args.begin(), args.end());
  ProcessResult r = RunGame(all, scratch);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return json::parse(ReadFile(scratch / "state.json"));
}

TEST(AppBotRuns, TheBotClicksPlayAndStaysOnTheEndScreenWithTheRunsTime) {
  json over = Report("bot-over", 120, kSlowOnStorm);
  ASSERT_EQ(over["stage"], "STAGE_END") << over.dump();
  EXPECT_EQ(over["screens"], json::array({"EndMenu"}));
  double run = over["gameTime"].get<double>();
  EXPECT_GT(run, 5.0);
  EXPECT_LT(run, 100.0);
  // A minute more on the end screen changes nothing of the run.
  json later = Report("bot-later", 180, kSlowOnStorm);
  EXPECT_EQ(later["stage"], "STAGE_END");
  EXPECT_EQ(later["gameTime"], over["gameTime"]);
}

TEST(AppBotRuns, BotRunsPlaysThatManyRunsAndThenStays) {
  json one = Report("bot-one", 240, kSlowOnStorm);
  std::vector<std::string> twice = kSlowOnStorm;
  twice.insert(twice.end(), {"--bot-runs", "2"});
  json two = Report("bot-two", 240, twice);
  ASSERT_EQ(one["stage"], "STAGE_END");
  ASSERT_EQ(two["stage"], "STAGE_END") << "the second run is over by then too";
  EXPECT_NE(two["gameTime"], one["gameTime"]) << "the report's time is the second run's";
  // The second run's cash adds to the first one's (the wallet is kept between runs).
  EXPECT_GE(two["cash"].get<int>(), one["cash"].get<int>());
}

TEST(AppBotRuns, TheSameSeedPlaysTheSameGame) {
  std::vector<std::string> args = {"--seed", "11"};
  json a = Report("bot-a", 90, args), b = Report("bot-b", 90, args);
  a.erase("errors"), b.erase("errors");  // the new save's notice names each run's own directory
  EXPECT_EQ(a, b);
  EXPECT_EQ(a["stage"], "STAGE_1") << "the good bot is still in its run after a minute and a half";
  EXPECT_GT(a["score"].get<int>(), 400);
}

struct OptionCase {
  const char* name;
  std::vector<const char*> args;
  const char* error;  // the start of the error, or nullptr when the line is good
};

class AppBotOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(AppBotOptions, ParseOrSayWhatIsWrong) {
  const OptionCase& c = GetParam();
  std::vector<const char*> argv = {"lanehop"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  lh::app::Options o;
  std::string error;
  bool ok = lh::app::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
  if (!c.error) {
    EXPECT_TRUE(ok) << error;
  } else {
    EXPECT_FALSE(ok);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    AppCases, AppBotOptions,
    ::testing::Values(
        OptionCase{"Autoplay", {"--autoplay"}, nullptr}, OptionCase{"RandomBot", {"--bot", "random"}, nullptr},
        OptionCase{"Tuned", {"--autoplay", "--bot-reaction", "0.3", "--bot-runs", "3"}, nullptr},
        OptionCase{"NoReaction", {"--bot", "good", "--bot-reaction", "0"}, nullptr},
        OptionCase{"UnknownBot", {"--bot", "smart"}, "bad value for --bot: smart"},
        OptionCase{"BotWithoutKind", {"--bot"}, "--bot needs a value"},
        OptionCase{"SlowReaction", {"--autoplay", "--bot-reaction", "2.5"}, "bad value for --bot-reaction"},
        OptionCase{"NegativeReaction", {"--autoplay", "--bot-reaction", "-1"}, "bad value for --bot-reaction"},
        OptionCase{"NoRuns", {"--autoplay", "--bot-runs", "0"}, "bad value for --bot-runs"},
        OptionCase{"WordRuns", {"--autoplay", "--bot-runs", "two"}, "bad value for --bot-runs"},
        OptionCase{"RunsWithoutBot", {"--bot-runs", "2"}, "--bot-reaction and --bot-runs need --autoplay"},
        OptionCase{
            "RunsForTheTapper", {"--bot", "random", "--bot-runs", "2"}, "--bot-reaction and --bot-runs are for"}),
    [](const ::testing::TestParamInfo<OptionCase>& test) { return std::string(test.param.name); });

TEST(AppBotOptionValues, TheBotsSettingsArrive) {
  const char* argv[] = {"lanehop", "--bot", "random"};
  lh::app::Options o;
  std::string error;
  ASSERT_TRUE(lh::app::ParseOptions(3, argv, o, error)) << error;
  EXPECT_TRUE(o.autoplay);
  EXPECT_TRUE(o.randomBot);
  const char* tuned[] = {"lanehop", "--autoplay", "--bot-reaction", "0.4", "--bot-runs", "5"};
  lh::app::Options t;
  ASSERT_TRUE(lh::app::ParseOptions(6, tuned, t, error)) << error;
  EXPECT_FALSE(t.randomBot);
  EXPECT_FLOAT_EQ(t.botReaction, 0.4f);
  EXPECT_EQ(t.botRuns, 5);
}

}  // namespace
}  // namespace lhtest
