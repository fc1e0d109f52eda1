// The baked font: widths that add up, and lines broken at spaces to fit a width.

#include <gtest/gtest.h>

#include "platform/window/FontAtlas.h"

using namespace sf;

namespace {

const FontAtlas& font() {
  static FontAtlas f = [] {
    FontAtlas a;
    std::string error;
    EXPECT_TRUE(a.load(FontAtlas::defaultFont(), error)) << error;
    return a;
  }();
  return f;
}

TEST(FontAtlas, MeasuresAndScales) {
  const FontAtlas& f = font();
  float ab = f.measure("ab", 32.0f);
  EXPECT_GT(ab, 0.0f);
  EXPECT_FLOAT_EQ(f.measure("ab", 64.0f), 2.0f * ab);
  EXPECT_FLOAT_EQ(f.measure("abab", 32.0f), 2.0f * ab);
  // Latin-1 beyond ASCII is baked; what is not reads as a question mark, and malformed UTF-8
  // does not run past the text.
  EXPECT_NE(f.measure("\xc3\xa9", 32.0f), f.measure("?", 32.0f));
  EXPECT_FLOAT_EQ(f.measure("\xe2\x82\xac", 32.0f), f.measure("?", 32.0f));
  EXPECT_FLOAT_EQ(f.measure("\xc3", 32.0f), f.measure("?", 32.0f));
}

TEST(FontAtlas, BreaksLinesAtSpacesToFitAWidth) {
  const FontAtlas& f = font();
  const std::string_view text = "the quick brown fox";
  float quickBrown = f.measure("the quick", 32.0f);
  struct Case {
    float width;
    size_t end;
  };
  const Case cases[] = {
      {1e6f, text.size()},     // it all fits
      {quickBrown + 1.0f, 9},  // "the quick" fits, " brown" does not
      {f.measure("the", 32.0f) + 1.0f, 3},
      {1.0f, 3},  // a word wider than the line stands alone
  };
  for (const Case& c : cases) EXPECT_EQ(f.lineEnd(text, 0, 32.0f, c.width), c.end) << c.width;
  EXPECT_EQ(f.lineEnd(text, 10, 32.0f, 1e6f), text.size()) << "from a later start";
  EXPECT_EQ(f.lineEnd("one\ntwo", 0, 32.0f, 1e6f), 3u) << "a newline ends the line";
}

}  // namespace
