// The balance report's sums and its plotter: survival from a few known runs, the half score,
// the bins, the runs' text between processes, round ticks, and marks placed from the data.
#include <gtest/gtest.h>

#include <string>

#include "balance/Plot.h"
#include "balance/Stats.h"

namespace lhtest {
namespace {

using namespace lh::balance;
using BalanceRun = lh::balance::Run;  // gtest's Test::Run would hide the plain name

BalanceRun Ended(int score) {
  BalanceRun r;
  r.score = score;
  return r;
}
BalanceRun Capped(int score) {
  BalanceRun r = Ended(score);
  r.capped = true;
  return r;
}

// The value of `attribute` in the first element starting with `element` at or after `from`
// (where the search goes on from), or "" when there is none.
std::string Attribute(const std::string& svg, const std::string& element, const std::string& attribute, size_t& from) {
  size_t at = svg.find(element, from);
  if (at == std::string::npos) return "";
  size_t end = svg.find('>', at);
  size_t value = svg.find(" " + attribute + "=\"", at);
  if (value == std::string::npos || value > end) return "";
  value += attribute.size() + 3;
  from = end;
  return svg.substr(value, svg.find('"', value) - value);
}

std::vector<std::pair<double, double>> Pairs(const std::vector<Point>& points) {
  std::vector<std::pair<double, double>> out;
  for (const Point& p : points) out.emplace_back(p.x, p.y);
  return out;
}

TEST(ToolsBalanceSurvival, StepsDownAtEachEndAndRunsAliveAtTheCapNeverFall) {
  std::vector<BalanceRun> runs = {Ended(200), Ended(100), Capped(400), Ended(200)};
  std::vector<std::pair<double, double>> expected = {{0, 1.0}, {100, 0.75}, {200, 0.25}, {400, 0.25}};
  EXPECT_EQ(Pairs(SurvivalCurve(runs)), expected);
  EXPECT_EQ(HalfScore(runs), 200);
}

TEST(ToolsBalanceSurvival, HalfScoreIsTheFirstScoreBelowHalfNotAtHalf) {
  // Two of four ended at 100: exactly half still alive there, which is not below half.
  EXPECT_EQ(HalfScore({Ended(100), Ended(100), Ended(300), Capped(500)}), 300);
  EXPECT_EQ(HalfScore({Ended(100), Capped(500), Capped(500)}), std::nullopt);
  EXPECT_TRUE(SurvivalCurve({}).empty());
  EXPECT_EQ(HalfScore({}), std::nullopt);
}

TEST(ToolsBalanceSums, MedianHistogramAndCashPerMinute) {
  EXPECT_DOUBLE_EQ(Median({5, 1, 3}), 3.0);
  EXPECT_DOUBLE_EQ(Median({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(Histogram({0, 249.9, 250, 1000, -3}, 250, 3), (std::vector<int>{3, 1, 1}))
      << "bins include their left edge; the last takes what lies beyond, the first what lies below";
  BalanceRun r;
  r.cash = 300, r.seconds = 90;
  EXPECT_DOUBLE_EQ(CashPerMinute(r), 200.0);
  r.seconds = 0;
  EXPECT_DOUBLE_EQ(CashPerMinute(r), 0.0);
}

TEST(ToolsBalanceRunText, GoesThereAndBackAndRefusesWhatItDoesNotKnow) {
  BalanceRun run;
  run.seconds = 431.25, run.score = 2210, run.cash = 900, run.cause = "EnemyBoss";
  run.difficulty = {{1, 2, 0, 3}, {101, 1, 1, 3}, {151, 1, 1, 2.95}};
  BalanceRun back;
  std::string error;
  ASSERT_TRUE(ParseRun(FormatRun(run), back, error)) << error;
  EXPECT_DOUBLE_EQ(back.seconds, 431.25);
  EXPECT_EQ(back.score, 2210);
  EXPECT_EQ(back.cash, 900);
  EXPECT_FALSE(back.capped);
  EXPECT_EQ(back.cause, "EnemyBoss");
  ASSERT_EQ(back.difficulty.size(), 3u);
  EXPECT_EQ(back.difficulty[2].score, 151);
  EXPECT_NEAR(back.difficulty[2].airTime, 2.95, 1e-4);

  BalanceRun capped;
  capped.capped = true;
  ASSERT_TRUE(ParseRun(FormatRun(capped), back, error));
  EXPECT_TRUE(back.capped);
  EXPECT_EQ(back.cause, "");

  EXPECT_FALSE(ParseRun("", back, error));
  EXPECT_FALSE(ParseRun("difficulty 1 2 0 3\n", back, error)) << "a difficulty line before the run line";
  EXPECT_FALSE(ParseRun("run 1 2 3 4 Enemy\n", back, error)) << "capped is 0 or 1";
  EXPECT_FALSE(ParseRun("run 1 2 3 0 Enemy extra\n", back, error));
}

TEST(ToolsBalancePlot, TicksAreRoundAndCoverTheRange) {
  EXPECT_EQ(NiceTicks(0, 950, 5), (std::vector<double>{0, 200, 400, 600, 800, 1000}));
  EXPECT_EQ(NiceTicks(0, 1, 5), (std::vector<double>{0, 0.2, 0.4, 0.6000000000000001, 0.8, 1}));
  EXPECT_EQ(NiceTicks(-3, 7, 2), (std::vector<double>{-5, 0, 5, 10}));
  std::vector<double> one = NiceTicks(4, 4, 4);
  ASSERT_GE(one.size(), 2u) << "a single value still gets an axis";
  EXPECT_LE(one.front(), 4);
  EXPECT_GE(one.back(), 4);
  EXPECT_EQ(TickLabel(0.25), "0.25");
  EXPECT_EQ(TickLabel(-0.0), "0");
  EXPECT_EQ(TickLabel(1500), "1500");
}

TEST(ToolsBalancePlot, MarksArePlacedFromTheData) {
  Plot plot("A < B", "score", "alive");
  plot.YRange(0, 1);
  plot.Add({"fresh & new", Series::Kind::Line, {{0, 0}, {10, 1}}});
  std::string svg = plot.Svg();
  EXPECT_NE(svg.find("A &lt; B"), std::string::npos);
  EXPECT_NE(svg.find("fresh &amp; new"), std::string::npos);
  // The line runs from the plot's bottom left corner to its top right one.
  size_t from = 0;
  EXPECT_EQ(Attribute(svg, "<polyline", "points", from), "70.0,340.0 540.0,40.0");

  Plot bars("Counts", "kind", "runs");
  bars.Categories({"a", "b", "c"});
  bars.Add({"one", Series::Kind::Bars, {{0, 1}, {1, 2}, {2, 4}}});
  bars.Add({"two", Series::Kind::Bars, {{0, 0}, {1, 3}, {2, 1}}});
  std::string b = bars.Svg();
  std::vector<double> heights;
  for (size_t at = 0;;) {
    std::string height = Attribute(b, "<rect x=", "height", at);
    if (height.empty()) break;
    heights.push_back(std::stod(height));
  }
  // Six bars and two legend swatches (10 high); the tallest bar (4 of a 0 to 4 axis) fills the height.
  ASSERT_EQ(heights.size(), 8u);
  EXPECT_DOUBLE_EQ(heights[2], 300.0);
  EXPECT_DOUBLE_EQ(heights[0], 75.0);
  EXPECT_DOUBLE_EQ(heights[3], 0.0);
  EXPECT_DOUBLE_EQ(heights[7], 10.0);
}

TEST(ToolsBalancePlot, StepsHoldTheirValueUntilTheNextPoint) {
  Plot plot("S", "x", "y");
  plot.YRange(0, 1);
  plot.Add({"s", Series::Kind::Steps, {{0, 1}, {10, 0}}});
  size_t from = 0;
  EXPECT_EQ(Attribute(plot.Svg(), "<polyline", "points", from), "70.0,40.0 540.0,40.0 540.0,340.0");
}

}  // namespace
}  // namespace lhtest
