/*
 * Carries a run between processes as text and condenses many runs into figures for a report.
 * FormatRun and ParseRun are two halves of one line format and must change together. The other
 * functions work on parsed runs or plain numbers; HalfScore reads its answer off SurvivalCurve.
 */
#include "balance/Stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace lh::balance {

std::string FormatRun(const Run& run) {
  char line[160];
  // The cause is read back as a single word, so it must hold no spaces, and an empty one is
  // written as "-" to keep the field present.
  std::snprintf(line, sizeof line, "run %.3f %d %d %d %s\n", run.seconds, run.score, run.cash, run.capped ? 1 : 0,
                run.cause.empty() ? "-" : run.cause.c_str());
  std::string text = line;
  for (const Difficulty& d : run.difficulty) {
    std::snprintf(line, sizeof line, "difficulty %d %.4f %.4f %.4f\n", d.score, d.spawnFrequency, d.speedBonus,
                  d.airTime);
    text += line;
  }
  return text;
}

bool ParseRun(const std::string& text, Run& run, std::string& error) {
  run = Run{};
  std::istringstream in(text);
  std::string line;
  bool head = false;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string kind, extra;
    words >> kind;
    bool ok = false;
    // A second run line, a difficulty before the run line or an unknown word leaves ok false and
    // fails the parse.
    if (kind == "run" && !head) {
      int capped = 0;
      ok = static_cast<bool>(words >> run.seconds >> run.score >> run.cash >> capped >> run.cause) &&
           (capped == 0 || capped == 1);
      run.capped = capped == 1;
      if (run.cause == "-") run.cause.clear();
      head = ok;
    } else if (kind == "difficulty" && head) {
      Difficulty d;
      ok = static_cast<bool>(words >> d.score >> d.spawnFrequency >> d.speedBonus >> d.airTime);
      run.difficulty.push_back(d);
    }
    // Leftover words fail too. run may then be partly filled, so use it only when true is
    // returned.
    if (!ok || (words >> extra)) {
      error = "line " + std::to_string(number) + ": " + line;
      return false;
    }
  }
  if (!head) error = "no run line";
  return head;
}

std::vector<Point> SurvivalCurve(const std::vector<Run>& runs) {
  if (runs.empty()) return {};
  std::vector<int> ends;
  int highest = 0;
  for (const Run& r : runs) {
    highest = std::max(highest, r.score);
    // Capped runs count in n but never as an end. Ends at 10, 10 and 30 plus one capped at 50 give
    // (0, 1), (10, 0.5), (30, 0.25), (50, 0.25).
    if (!r.capped) ends.push_back(r.score);
  }
  std::sort(ends.begin(), ends.end());
  const double n = static_cast<double>(runs.size());
  std::vector<Point> curve = {{0.0, 1.0}};
  size_t gone = 0;
  while (gone < ends.size()) {
    int score = ends[gone];
    while (gone < ends.size() && ends[gone] == score) ++gone;
    curve.push_back({static_cast<double>(score), (n - static_cast<double>(gone)) / n});
  }
  if (curve.back().x < highest) curve.push_back({static_cast<double>(highest), curve.back().y});
  return curve;
}

std::optional<int> HalfScore(const std::vector<Run>& runs) {
  // The curve never rises, so the first point below one half is the answer; exactly one half
  // doesn't count.
  for (const Point& p : SurvivalCurve(runs))
    if (p.y < 0.5) return static_cast<int>(p.x);
  return std::nullopt;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::vector<int> Histogram(const std::vector<double>& values, double width, int bins) {
  std::vector<int> counts(static_cast<size_t>(std::max(bins, 0)), 0);
  if (counts.empty() || !(width > 0.0)) return counts;
  for (double v : values) {
    double k = std::floor(v / width);
    // Negative values go to the first bin. The limit comes before the cast because converting a
    // double too large for size_t is undefined. With width 10 and 3 bins, 25 and 99 both land in
    // bin 2.
    size_t bin = k < 0.0 ? 0 : std::min(static_cast<size_t>(std::min(k, 1e9)), counts.size() - 1);
    ++counts[bin];
  }
  return counts;
}

double CashPerMinute(const Run& run) { return run.seconds > 0.0 ? run.cash / (run.seconds / 60.0) : 0.0; }

}  // namespace lh::balance
