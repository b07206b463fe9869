/*
 * Builds a chart as one SVG string. Svg finds the range of the data, has NiceTicks widen it to
 * round ends, and derives from those ends the X and Y mappings that place the grid, labels and
 * marks. Elements are appended in painting order, background first, then grid and axes, data and
 * legend, so later ones cover earlier ones. Svg changes nothing in the Plot, so series, categories
 * and the y range must be set before the call.
 */
#include "balance/Plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace lh::balance {
namespace {

// Margins in pixels around the plotting area, which is left with 470 by 300 of the 720 by 400
// canvas. The wide right margin holds the legend.
constexpr int kLeft = 70, kRight = 180, kTop = 40, kBottom = 60;
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b", "#e377c2", "#17becf"};

std::string Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

// Starts inverted, so the first Take sets both ends and Empty holds until then.
struct Range {
  double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
  void Take(double v) { lo = std::min(lo, v), hi = std::max(hi, v); }
  bool Empty() const { return lo > hi; }
};

}  // namespace

std::vector<double> NiceTicks(double lo, double hi, int count) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return {};
  if (hi < lo) std::swap(lo, hi);
  if (hi - lo < 1e-12) {
    // One value: a step around it, so the axis still has a length.
    double pad = lo == 0.0 ? 1.0 : std::abs(lo) * 0.5;
    lo -= pad, hi += pad;
  }
  // A count of zero or less would break the division below.
  count = std::max(1, count);
  double raw = (hi - lo) / count;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  // raw lies between power and 10 * power, so the last multiple is big enough if no other is. For
  // 0 to 37 with count 5, raw is 7.4 and power 1, so the step is 10 and the ticks run 0, 10, 20,
  // 30, 40.
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    step = m * power;
    // The slack keeps rounding noise in raw from pushing the choice to the next larger step.
    if (step >= raw * (1.0 - 1e-9)) break;
  }
  double first = std::floor(lo / step + 1e-9) * step;
  double last = std::ceil(hi / step - 1e-9) * step;
  std::vector<double> ticks;
  // Each tick is computed from its index, so rounding errors don't add up. The small margin keeps
  // the last tick in, and the cap on i bounds the loop.
  for (int i = 0; first + i * step <= last + step * 1e-6 && i < 1000; ++i) {
    double t = first + i * step;
    if (std::abs(t) < step * 1e-9) t = 0.0;
    ticks.push_back(t);
  }
  return ticks;
}

std::string TickLabel(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  std::string s = buffer;
  // A negative zero prints as "-0".
  if (s == "-0") s = "0";
  return s;
}

// One pass over the input, so the ampersands of the entities it adds are not escaped again. Other
// bytes pass unchanged, which keeps UTF-8 text whole.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Plot::Svg() const {
  bool bars = std::any_of(series_.begin(), series_.end(), [](const Series& s) { return s.kind == Series::Kind::Bars; });
  Range xs, ys;
  for (const Series& s : series_)
    for (const Point& p : s.points) xs.Take(p.x), ys.Take(p.y);
  // With bars, x counts categories: each owns a slot one unit wide centred on its index, so three
  // give -0.5 to 2.5. Having no categories still leaves one slot, so the width is never zero.
  if (bars) xs = Range{}, xs.Take(-0.5), xs.Take(std::max<double>(categories_.size(), 1) - 0.5);
  if (xs.Empty()) xs.Take(0.0), xs.Take(1.0);
  if (ys.Empty()) ys.Take(0.0), ys.Take(1.0);
  ys.Take(0.0);  // amounts start at nothing
  // Replaces the data's range, zero included, but NiceTicks still rounds it outwards: 0 to 0.9
  // gives an axis up to 1.
  if (yFixed_) ys = Range{}, ys.Take(yLo_), ys.Take(yHi_);
  std::vector<double> xTicks = bars ? std::vector<double>{} : NiceTicks(xs.lo, xs.hi, 8);
  std::vector<double> yTicks = NiceTicks(ys.lo, ys.hi, 5);
  // The axes end at the outer ticks, not at the data. Bars have no x ticks, so the slot range is
  // used as it is.
  double x0 = bars ? xs.lo : xTicks.front(), x1 = bars ? xs.hi : xTicks.back();
  double y0 = yTicks.front(), y1 = yTicks.back();
  const double w = kWidth - kLeft - kRight, h = kHeight - kTop - kBottom;
  auto X = [&](double x) { return kLeft + (x - x0) / (x1 - x0) * w; };
  // SVG's y grows downwards, so the value is subtracted: y0 lands on the bottom edge and y1 on the
  // top.
  auto Y = [&](double y) { return kTop + h - (y - y0) / (y1 - y0) * h; };

  std::string svg;
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
         std::to_string(kHeight) + "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " + std::to_string(kHeight) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text x=\"" + Num(kLeft + w / 2) + "\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">" + Escape(title_) +
         "</text>\n";
  // Grid and ticks.
  for (double t : yTicks) {
    svg += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + Num(Y(t)) + "\" x2=\"" + Num(kLeft + w) + "\" y2=\"" + Num(Y(t)) +
           "\" stroke=\"#e0e0e0\"/>\n";
    svg += "<text x=\"" + Num(kLeft - 6) + "\" y=\"" + Num(Y(t) + 4) + "\" text-anchor=\"end\">" + TickLabel(t) +
           "</text>\n";
  }
  for (double t : xTicks) {
    svg += "<line x1=\"" + Num(X(t)) + "\" y1=\"" + Num(kTop + h) + "\" x2=\"" + Num(X(t)) + "\" y2=\"" +
           Num(kTop + h + 5) + "\" stroke=\"black\"/>\n";
    svg += "<text x=\"" + Num(X(t)) + "\" y=\"" + Num(kTop + h + 18) + "\" text-anchor=\"middle\">" + TickLabel(t) +
           "</text>\n";
  }
  for (size_t i = 0; bars && i < categories_.size(); ++i)
    svg += "<text x=\"" + Num(X(static_cast<double>(i))) + "\" y=\"" + Num(kTop + h + 18) +
           "\" text-anchor=\"middle\">" + Escape(categories_[i]) + "</text>\n";
  svg += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + Num(kTop + h) + "\" x2=\"" + Num(kLeft + w) + "\" y2=\"" +
         Num(kTop + h) + "\" stroke=\"black\"/>\n";
  svg += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + Num(kTop) + "\" x2=\"" + Num(kLeft) + "\" y2=\"" + Num(kTop + h) +
         "\" stroke=\"black\"/>\n";
  svg += "<text x=\"" + Num(kLeft + w / 2) + "\" y=\"" + Num(kHeight - 14) + "\" text-anchor=\"middle\">" +
         Escape(xLabel_) + "</text>\n";
  svg += "<text transform=\"translate(16 " + Num(kTop + h / 2) + ") rotate(-90)\" text-anchor=\"middle\">" +
         Escape(yLabel_) + "</text>\n";

  // The data, then the legend.
  int barSeries = 0, barIndex = 0;
  // Counted ahead of drawing, because each bar's width depends on how many series share a slot.
  for (const Series& s : series_) barSeries += s.kind == Series::Kind::Bars ? 1 : 0;
  for (size_t i = 0; i < series_.size(); ++i) {
    const Series& s = series_[i];
    // Colours repeat once the list runs out. The legend picks by the same index, so the two must
    // change together.
    const char* colour = kColours[i % std::size(kColours)];
    if (s.kind == Series::Kind::Bars) {
      double width = 0.8 / barSeries;
      for (const Point& p : s.points) {
        // Bars fill 0.8 of a slot, side by side. With two bar series, category 1 gets 0.6 to 1.0
        // and 1.0 to 1.4. barIndex skips lines and steps, which take no room.
        double left = p.x - 0.4 + width * barIndex;
        // Bars grow from zero, so a negative value hangs below it and the height never turns
        // negative.
        double top = Y(std::max(p.y, 0.0)), bottom = Y(std::min(p.y, 0.0));
        svg += "<rect x=\"" + Num(X(left)) + "\" y=\"" + Num(top) + "\" width=\"" + Num(X(left + width) - X(left)) +
               "\" height=\"" + Num(bottom - top) + "\" fill=\"" + colour + "\"/>\n";
      }
      ++barIndex;
      continue;
    }
    std::string points;
    for (size_t k = 0; k < s.points.size(); ++k) {
      const Point& p = s.points[k];
      // Holds the previous y up to the new x before moving: (0, 1) then (10, 0.8) passes through
      // (10, 1).
      if (s.kind == Series::Kind::Steps && k > 0) points += Num(X(p.x)) + "," + Num(Y(s.points[k - 1].y)) + " ";
      points += Num(X(p.x)) + "," + Num(Y(p.y)) + " ";
    }
    if (!points.empty()) points.pop_back();
    svg += "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"2\" points=\"" + points +
           "\"/>\n";
  }
  for (size_t i = 0; i < series_.size(); ++i) {
    double y = kTop + 10 + 20.0 * i;
    double x = kLeft + w + 14;
    svg += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y - 9) + "\" width=\"14\" height=\"10\" fill=\"" +
           kColours[i % std::size(kColours)] + "\"/>\n";
    svg += "<text x=\"" + Num(x + 20) + "\" y=\"" + Num(y) + "\">" + Escape(series_[i].name) + "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace lh::balance
