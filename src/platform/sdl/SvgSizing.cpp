/*
 * Rewrites only the root tag of an SVG text. SizeSvg finds the tag, splits it into attributes,
 * works out the artwork's own size from them, and splices a rebuilt tag between the untouched text
 * on either side. A tag it cannot parse gives an empty string, and the natural sizes are then left
 * unwritten.
 */
#include "platform/sdl/SvgSizing.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/Log.h"

namespace lh::sdl {
namespace {

// A number at the start of an SVG length ("900", "900px"); 0 for anything else ("100%", "2in").
float SvgPixels(const std::string& value) {
  char* end = nullptr;
  float v = std::strtof(value.c_str(), &end);
  // Written as !(v > 0) so that NaN, which strtof accepts as text, is refused along with zero and
  // negatives.
  if (end == value.c_str() || !(v > 0.0f) || !std::isfinite(v)) return 0.0f;
  std::string unit(end);
  while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
  return unit.empty() || unit == "px" ? v : 0.0f;
}

}  // namespace

std::string SizeSvg(const std::string& document, int width, int height, float* naturalWidth, float* naturalHeight) {
  // The root element: the first "<svg" tag outside comments and declarations.
  size_t at = 0;
  for (;;) {
    at = document.find('<', at);
    if (at == std::string::npos) return {};
    if (document.compare(at, 4, "<!--") == 0) {
      at = document.find("-->", at);
      if (at == std::string::npos) return {};
      continue;
    }
    // The character after the name is checked too, so a longer name such as "<svgfoo" is passed
    // over.
    if (document.compare(at, 4, "<svg") == 0 && at + 4 < document.size()) {
      char c = document[at + 4];
      if (std::isspace(static_cast<unsigned char>(c)) || c == '>' || c == '/') break;
    }
    ++at;
  }
  struct Attribute {
    std::string name, value;
    char quote;
  };
  std::vector<Attribute> attributes;
  size_t i = at + 4, n = document.size();
  auto space = [&] {
    while (i < n && std::isspace(static_cast<unsigned char>(document[i]))) ++i;
  };
  for (;;) {
    space();
    if (i >= n) return {};
    // i stays on the ">" or "/>", which the final substr(i) copies back.
    if (document[i] == '>' || document[i] == '/') break;
    size_t nameStart = i;
    while (i < n && document[i] != '=' && !std::isspace(static_cast<unsigned char>(document[i])) && document[i] != '>')
      ++i;
    std::string name = document.substr(nameStart, i - nameStart);
    space();
    if (i >= n || document[i] != '=') return {};
    ++i;
    space();
    if (i >= n || (document[i] != '"' && document[i] != '\'')) return {};
    char quote = document[i++];
    size_t close = document.find(quote, i);
    if (close == std::string::npos) return {};
    // The quote is kept with the value, since a value in single quotes may hold double ones.
    attributes.push_back({name, document.substr(i, close - i), quote});
    i = close + 1;
  }
  float w = 0, h = 0, boxW = 0, boxH = 0;
  bool box = false;
  for (const Attribute& a : attributes) {
    if (a.name == "width") w = SvgPixels(a.value);
    if (a.name == "height") h = SvgPixels(a.value);
    if (a.name == "viewBox") {
      float x0, y0;
      box = std::sscanf(a.value.c_str(), "%f%*[ ,]%f%*[ ,]%f%*[ ,]%f", &x0, &y0, &boxW, &boxH) == 4 && boxW > 0 &&
            boxH > 0;
    }
  }
  // Both sides come from the box when either is unusable, so the two never mix: width="900"
  // height="100%" with viewBox="0 0 24 12" gives 24 x 12.
  if (!(w > 0 && h > 0) && box) w = boxW, h = boxH;
  if (naturalWidth) *naturalWidth = w;
  if (naturalHeight) *naturalHeight = h;
  std::string tag = "<svg";
  for (const Attribute& a : attributes) {
    // These three are written afresh below; an attribute given twice would make the XML malformed.
    if (a.name == "width" || a.name == "height" || a.name == "preserveAspectRatio") continue;
    tag += Concat(" ", a.name, "=", std::string(1, a.quote), a.value, std::string(1, a.quote));
  }
  // Without a viewBox the drawing would keep its own size instead of stretching to the new one.
  if (!box && w > 0 && h > 0) tag += Concat(" viewBox=\"0 0 ", w, " ", h, "\"");
  tag += Concat(" width=\"", width, "\" height=\"", height, "\" preserveAspectRatio=\"none\"");
  return document.substr(0, at) + tag + document.substr(i);
}

}  // namespace lh::sdl
