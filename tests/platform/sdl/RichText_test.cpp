// The markup of rich text labels.
#include <gtest/gtest.h>

#include "platform/Ui.h"
#include "platform/sdl/RichText.h"

namespace lhtest {
namespace {

using lh::sdl::ParseRichText;

// Each run becomes its text, then b and i where set, then the size cut to a whole number, so one
// string comparison also checks where runs split. b comes before i however the tags nest.
std::string Describe(const std::vector<lh::sdl::TextRun>& runs) {
  std::string out;
  for (auto& r : runs) {
    out += "[" + r.text + (r.bold ? " b" : "") + (r.italic ? " i" : "") + " " + std::to_string(int(r.size));
    // Left out when the colour is still the Color(1.0f) the test passes as its base.
    if (r.color != lh::Color(1.0f)) out += " #" + std::to_string(int(r.color.r * 255)) + "," + std::to_string(int(r.color.g * 255)) + "," + std::to_string(int(r.color.b * 255));
    out += "]";
  }
  return out;
}

TEST(SdlRichText, TagsBecomeRunsAndUnknownTagsStayText) {
  struct Case {
    const char* markup;
    const char* runs;
  };
  const Case cases[] = {
      {"Cash: <b>120</b>", "[Cash:  36][120 b 36]"},
      {"<color=#FF0000>red</color> plain", "[red 36 #255,0,0][ plain 36]"},
      {"<size=72>big</size><size=50%>small</size>", "[big 72][small 18]"},
      {"<i><b>both</b></i>", "[both b i 36]"},
      {"a < b and <unknown>", "[a < b and <unknown> 36]"},
      {"<color=nope>x</color>", "[<color=nope>x 36]"},
      {"unclosed <b", "[unclosed <b 36]"},
      {"</b></color>stray closers", "[stray closers 36]"},
  };
  // The base size is 36, so size=50% gives 18, while size=72 is taken as it stands.
  for (const Case& c : cases) EXPECT_EQ(Describe(ParseRichText(c.markup, lh::Color(1.0f), false, 36.0f)), c.runs) << c.markup;
}

TEST(SdlRichText, PlainTextDropsOnlyKnownTags) {
  lh::RichTextLabel label;
  // The last <b has no closing bracket, so it stays as text although b is a known tag.
  label.text = "<color=#FFE66D>Fading</color> <b>panel</b> a<b";
  EXPECT_EQ(label.PlainText(), "Fading panel a<b");
}

}  // namespace
}  // namespace lhtest
