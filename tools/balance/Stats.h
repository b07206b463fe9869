// What one bot run came to, how it travels from the run's process to the report, and the sums
// the report draws from many runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "balance/Plot.h"

namespace lh::balance {

// The difficulty as the game had it from a score on.
struct Difficulty {
  int score = 0;
  double spawnFrequency = 0.0;  // seconds between first pairs
  double speedBonus = 0.0;      // added to each new enemy's speed
  double airTime = 0.0;         // seconds before the hero drops a lane
};

struct Run {
  double seconds = 0.0;  // game time of the run
  int score = 0;         // the score when the hero fell (or at the cap)
  int cash = 0;          // money earned in the run
  bool capped = false;   // still alive at the cap
  std::string cause;     // the kind of enemy that dealt the last hit ("Enemy", "EnemyBoss", ...); "" when none
  std::vector<Difficulty> difficulty;
};

// One line of numbers and the cause, then a line per difficulty change.
std::string FormatRun(const Run& run);
bool ParseRun(const std::string& text, Run& run, std::string& error);

// The fraction of runs alive against the score: 1 at score 0, down a step at each score a run
// ended at, flat to the highest score reached. Runs still alive at the cap never step down.
std::vector<Point> SurvivalCurve(const std::vector<Run>& runs);
// The score at which the fraction alive falls below one half; none while half or more lasted.
std::optional<int> HalfScore(const std::vector<Run>& runs);
double Median(std::vector<double> values);
// Counts of `values` in bins [k w, (k+1) w) for k below `bins`; the last bin also takes the rest.
std::vector<int> Histogram(const std::vector<double>& values, double width, int bins);
// Money earned per minute of play; 0 for a run without time.
double CashPerMinute(const Run& run);

}  // namespace lh::balance
