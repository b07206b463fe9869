// Text markup and line layout: <color=#RRGGBB(AA)> or <color=name>, <b>, <i>, <size=N> or
// <size=150%>, and their closing tags; anything else in angle brackets is plain text.
#pragma once

#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/sdl/Textures.h"

namespace lh::sdl {

struct TextRun {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  float size = 36.0f;  // reference pixels
};

std::vector<TextRun> ParseRichText(const std::string& markup, Color color, bool bold, float size);

struct PlacedRun {
  std::string text;
  TextStyle style;
  Color color;
  float x;  // from the start of the line, output pixels
};

struct TextLine {
  std::vector<PlacedRun> pieces;
  float width = 0.0f;
  float height = 0.0f;
};

// Breaks runs into lines no wider than maxWidth (output pixels) at spaces and newlines;
// `scale` turns reference pixels into output pixels.
std::vector<TextLine> LayOut(const std::vector<TextRun>& runs, float maxWidth, float scale, TextCache& cache);

}  // namespace lh::sdl
