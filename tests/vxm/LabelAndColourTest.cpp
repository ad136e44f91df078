// The contact sheet's label font and the named background colours, against
// what they are meant to look like, drawn out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vxm/LabelFont.h"
#include "vxm/Values.h"

namespace {

// Every glyph of the font at one pixel a dot, with the one-pixel gap after
// each; '#' marks ink. A character the font lacks ('x') stays blank.
TEST(LabelFont, EveryGlyphHasItsShape) {
  const std::string text = "0123456789.:s# x";
  const std::vector<std::string> wanted = {
      "### .#. ### ### #.# ### ### ### ### ### ... ... .## #.# ... ...",
      "#.# ##. ..# ..# #.# #.. #.. ..# #.# #.# ... .#. #.. ### ... ...",
      "#.# .#. ### ### ### ### ### ..# ### ### ... ... .#. #.# ... ...",
      "#.# .#. #.. ..# ..# ..# #.# ..# #.# ..# ... .#. ..# ### ... ...",
      "### ### ### ### ..# ### ### ..# ### ### .#. ... ##. #.# ... ...",
  };
  const int width = vxm::LabelWidth(text, 1), height = vxm::LabelHeight(1);
  ASSERT_EQ(width, int(wanted[0].size()));
  ASSERT_EQ(height, int(wanted.size()));
  std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4, 0);
  vxm::DrawLabel(pixels.data(), width, height, 0, 0, text, 1, vxm::Colour{255, 255, 255, 255});
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t alpha = pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3];
      row += x % 4 == 3 ? ' ' : alpha == 255 ? '#' : alpha == 0 ? '.' : '?';
      if (x % 4 == 3) {
        EXPECT_EQ(alpha, 0) << "the gap at " << x << "," << y;
      }
    }
    EXPECT_EQ(row, wanted[std::size_t(y)]) << "row " << y;
  }
}

// A dot at scale 3 is a 3 x 3 block, in the ink's premultiplied colour.
TEST(LabelFont, ADotIsAScaledBlockOfTheInk) {
  const int width = 12, height = 15;
  std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, 0);
  vxm::DrawLabel(pixels.data(), width, height, 1, 0, ".", 3, vxm::Colour{200, 100, 50, 128});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &pixels[(std::size_t(y) * width + std::size_t(x)) * 4];
      const bool inked = x >= 4 && x < 7 && y >= 12;  // the middle dot of the last row, one pixel in
      // BGRA, premultiplied: 50, 100 and 200 times 128 / 255.
      const std::vector<int> wanted = inked ? std::vector<int>{25, 50, 100, 128} : std::vector<int>{0, 0, 0, 0};
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(p[c], wanted[std::size_t(c)], 1) << x << "," << y << " channel " << c;
    }
  }
}

TEST(Values, EveryColourNameHasItsValue) {
  struct Case {
    const char* name;
    int red, green, blue, alpha;
  } cases[] = {
      {"black", 0, 0, 0, 255},     {"white", 255, 255, 255, 255}, {"grey", 128, 128, 128, 255},
      {"gray", 128, 128, 128, 255}, {"red", 255, 0, 0, 255},       {"green", 0, 128, 0, 255},
      {"blue", 0, 0, 255, 255},    {"transparent", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const vxm::Colour colour = vxm::ParseColour(c.name);
    EXPECT_EQ(std::vector<int>({colour.red, colour.green, colour.blue, colour.alpha}),
              std::vector<int>({c.red, c.green, c.blue, c.alpha}))
        << c.name;
  }
  // Names are whole words in lower case.
  for (const char* bad : {"Red", "reds", "grey ", "light grey"}) {
    EXPECT_THROW(vxm::ParseColour(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
