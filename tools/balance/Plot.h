// A small SVG plotter for the balance report: axes with round ticks, labels, a legend, and
// series drawn as polylines, steps or bars. Every mark is placed from the data.
#pragma once

#include <string>
#include <vector>

namespace lh::balance {

// Round tick values covering [lo, hi] with about `count` steps of 1, 2 or 5 times a power of ten.
// The first tick is at or below lo, the last at or above hi.
std::vector<double> NiceTicks(double lo, double hi, int count);
// A tick's label: no trailing zeros, no "-0".
std::string TickLabel(double value);

struct Point {
  double x, y;
};

struct Series {
  enum class Kind { Line, Steps, Bars };
  std::string name;
  Kind kind = Kind::Line;
  std::vector<Point> points;  // bars: x is the category's index
};

class Plot {
 public:
  static constexpr int kWidth = 720, kHeight = 400;

  Plot(std::string title, std::string xLabel, std::string yLabel)
      : title_(std::move(title)), xLabel_(std::move(xLabel)), yLabel_(std::move(yLabel)) {}

  void Add(Series series) { series_.push_back(std::move(series)); }
  // For bar charts: the names under the bars, by index.
  void Categories(std::vector<std::string> names) { categories_ = std::move(names); }
  // Fixes the y range (else it spans the data and 0).
  void YRange(double lo, double hi) { yLo_ = lo, yHi_ = hi, yFixed_ = true; }

  std::string Svg() const;

 private:
  std::string title_, xLabel_, yLabel_;
  std::vector<Series> series_;
  std::vector<std::string> categories_;
  double yLo_ = 0.0, yHi_ = 1.0;
  bool yFixed_ = false;
};

// Text made safe inside SVG elements and attributes.
std::string Escape(const std::string& text);

}  // namespace lh::balance
