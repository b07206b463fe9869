/*
 * Turns marked-up text into styled runs, then runs into measured lines. ParseRichText keeps the
 * open colours and sizes on stacks and counts bold and italic depth, cutting a run whenever a tag
 * changes one of them. LayOut takes those runs in order, scales their sizes to output pixels, and
 * uses the TextCache to measure word by word, so a line can mix pieces of several styles.
 */
#include "platform/sdl/RichText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lh::sdl {
namespace {

bool ParseColour(std::string_view v, Color& out) {
  // Drops the first and last characters when the value starts with a quote, so "red" in quotes
  // matches the plain name.
  if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
  static const std::pair<const char*, Color> names[] = {
      {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},        {"red", {1, 0, 0, 1}},
      {"green", {0, 1, 0, 1}},      {"blue", {0, 0, 1, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
      {"orange", {1, 0.5f, 0, 1}},  {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}};
  for (auto& [name, c] : names)
    if (v == name) return out = c, true;
  if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return false;
  float parts[4] = {1, 1, 1, 1};
  // Two hex digits per channel: 7 characters give three channels and leave alpha at 1, 9 give
  // four. #FF8000 becomes 1, 0.502, 0, 1.
  for (size_t i = 0; i < (v.size() - 1) / 2; ++i) {
    char hex[3] = {v[1 + 2 * i], v[2 + 2 * i], 0};
    char* end = nullptr;
    long n = std::strtol(hex, &end, 16);
    if (end != hex + 2) return false;
    parts[i] = n / 255.0f;
  }
  out = {parts[0], parts[1], parts[2], parts[3]};
  return true;
}

}  // namespace

std::vector<TextRun> ParseRichText(const std::string& markup, Color color, bool bold, float size) {
  std::vector<Color> colours{color};
  std::vector<float> sizes{size};
  int boldDepth = bold ? 1 : 0, italicDepth = 0;
  std::vector<TextRun> runs;
  std::string current;
  // Stores the pending text with the style in force now, so each tag has to flush before it
  // changes a depth or a stack. Empty text makes no run.
  auto flush = [&] {
    if (current.empty()) return;
    runs.push_back({current, colours.back(), boldDepth > 0, italicDepth > 0, sizes.back()});
    current.clear();
  };
  for (size_t i = 0; i < markup.size(); ++i) {
    if (markup[i] == '<') {
      size_t close = markup.find('>', i);
      if (close != std::string::npos) {
        std::string_view tag(markup.data() + i + 1, close - i - 1);
        bool handled = true;
        Color c;
        if (tag == "b") {
          flush(), ++boldDepth;
        } else if (tag == "/b") {
          // The floor is the caller's own setting: a stray closing tag cannot turn off bold that
          // was asked for by the argument.
          flush(), boldDepth = std::max(bold ? 1 : 0, boldDepth - 1);
        } else if (tag == "i") {
          flush(), ++italicDepth;
        } else if (tag == "/i") {
          flush(), italicDepth = std::max(0, italicDepth - 1);
        } else if (tag.starts_with("color=") && ParseColour(tag.substr(6), c)) {
          flush(), colours.push_back(c);
        } else if (tag == "/color") {
          flush();
          // The bottom entry is the caller's colour and stays, so back() is valid however many
          // closing tags come.
          if (colours.size() > 1) colours.pop_back();
        } else if (tag.starts_with("size=")) {
          std::string value(tag.substr(5));
          char* end = nullptr;
          float n = std::strtof(value.c_str(), &end);
          // A percentage is relative to the innermost open size: 150% inside 36 gives 54, and 50%
          // inside that gives 27.
          if (end && *end == '%')
            n = sizes.back() * n / 100.0f;
          else if (!end || *end != '\0')
            handled = false;
          if (handled && n > 0.0f) flush(), sizes.push_back(n);
          handled = handled && n > 0.0f;
        } else if (tag == "/size") {
          flush();
          if (sizes.size() > 1) sizes.pop_back();
        } else {
          handled = false;
        }
        if (handled) {
          i = close;
          continue;
        }
      }
    }
    // For a tag that was not handled only its '<' is added here, and scanning goes on just after
    // it. In "<x<b>" the "<x" therefore stays as text and the <b> still works.
    current += markup[i];
  }
  flush();
  return runs;
}

std::vector<TextLine> LayOut(const std::vector<TextRun>& runs, float maxWidth, float scale, TextCache& cache) {
  std::vector<TextLine> lines(1);
  auto newLine = [&] { lines.emplace_back(); };
  for (const TextRun& run : runs) {
    // Rounded to whole pixels and never under 4: size 36 at scale 0.5 gives 18, while size 5 gives
    // 3 and is raised to 4.
    TextStyle style{std::max(4, static_cast<int>(std::lround(run.size * scale))), run.bold, run.italic};
    float lineHeight = static_cast<float>(cache.LineHeight(style));
    size_t start = 0;
    // `<=` lets a run ending in a newline go round once more with an empty segment, which gives
    // the last, empty line its height.
    while (start <= run.text.size()) {
      size_t newline = run.text.find('\n', start);
      std::string_view segment(run.text.data() + start,
                               (newline == std::string::npos ? run.text.size() : newline) - start);
      // Words keep their trailing space, so joining them gives back the text.
      size_t w = 0;
      while (w < segment.size()) {
        size_t end = segment.find(' ', w);
        end = end == std::string_view::npos ? segment.size() : end + 1;
        std::string word(segment.substr(w, end - w));
        w = end;
        float width = static_cast<float>(cache.Measure(word, style));
        TextLine* line = &lines.back();
        // The width test keeps a word wider than maxWidth from leaving an empty line before it;
        // such a word is not split and overruns its line.
        if (line->width > 0.0f && line->width + width > maxWidth) {
          // Trailing spaces do not count towards the line's width.
          newLine();
          // Adding a line may move the vector's storage, so the pointer is fetched again.
          line = &lines.back();
          while (!word.empty() && word.front() == ' ') word.erase(0, 1);
          width = static_cast<float>(cache.Measure(word, style));
        }
        PlacedRun* last = line->pieces.empty() ? nullptr : &line->pieces.back();
        // Words of the same look join one piece, even across runs. Otherwise a new piece starts at
        // the width reached so far, which becomes its x.
        if (last && last->style.pixelSize == style.pixelSize && last->style.bold == style.bold &&
            last->style.italic == style.italic && last->color == run.color) {
          last->text += word;
        } else {
          line->pieces.push_back({word, style, run.color, line->width});
        }
        line->width += width;
        line->height = std::max(line->height, lineHeight);
      }
      // A line without words, as between two newlines, takes the height of the run it is in.
      if (lines.back().height == 0.0f) lines.back().height = lineHeight;
      if (newline == std::string::npos) break;
      newLine();
      start = newline + 1;
    }
  }
  return lines;
}

}  // namespace lh::sdl
