// The contact sheet's label font and the named background colours, against
// what they are meant to look like, drawn out by hand; and the label each
// cell of a sheet carries, with the frames a sheet picks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunVxm.h"
#include "support/TempMovie.h"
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

// A cell's label is its frame and the timecode it starts at, frames counted
// at the movie's rate: frame 999 at 100 frames a second is 00:00:09:99, frame
// 354000 is 00:59:00:00, frame 360000 01:00:00:00 and frame 366099
// 01:01:00:99. The second cell of a sheet of 160 x 90 cells has its
// box at (172, 6); the label, 3 + 1 dots a character at 2 pixels a dot (less
// the last gap), is centred under it, 2 pixels down, light on the default
// dark grey.
TEST(VxmSheet, EachCellIsLabelledWithItsFrameAndStartTime) {
  struct Case {
    int frameCount;
    std::string text;
  } cases[] = {{1000, "#999  00:00:09:99"},
               {354001, "#354000  00:59:00:00"},
               {360001, "#360000  01:00:00:00"},
               {366100, "#366099  01:01:00:99"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const testsupport::TempMovie movie(R"({"format":"vxm","version":1,"width":40,"height":30,"frameRate":100,
        "frameCount":)" + std::to_string(c.frameCount) + R"(,"shapes":[]})");
    const std::string out = vxmtest::FreshFolder("sheet-label");
    const auto run = vxmtest::RunVxm({"sheet", movie.Path(), "--count", "2", "--columns", "2", "--size", "160x90",
                                      "--out", out + "/sheet.png", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto sheet = vxmtest::ReadPng(out + "/sheet.png");
    ASSERT_EQ(sheet.channels, 4);
    const int width = vxm::LabelWidth(c.text, 2), height = vxm::LabelHeight(2);
    ASSERT_EQ(width, int(c.text.size()) * 8 - 2);
    const int left = 172 + (160 - width) / 2, top = 6 + 90 + 2;
    std::vector<std::uint8_t> wanted(std::size_t(width) * std::size_t(height) * 4, 0);
    vxm::DrawLabel(wanted.data(), width, height, 0, 0, c.text, 2, vxm::Colour{255, 255, 255, 255});
    int wrong = 0;
    // From the row under the cell's border (one row below its frame) to the
    // gap under the label.
    for (int y = -1; y < height + 2; ++y) {
      for (int x = -1; x < width + 1; ++x) {
        const bool inside = x >= 0 && y >= 0 && x < width && y < height;
        const bool ink = inside && wanted[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3] != 0;
        const std::uint8_t* p = sheet.At(left + x, top + y);
        const int grey = ink ? 230 : 40;  // #e6e6e6 on #282828
        wrong += p[0] != grey || p[1] != grey || p[2] != grey || p[3] != 255;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Dots of a label on a sheet that are not `ink` where the font has ink, or
// not `paper` around it, from the row above to two rows below.
int WrongDots(const vxmtest::PngImage& sheet, int left, int top, const std::string& text, int scale, int ink, int paper) {
  const int width = vxm::LabelWidth(text, scale), height = vxm::LabelHeight(scale);
  std::vector<std::uint8_t> wanted(std::size_t(width) * std::size_t(height) * 4, 0);
  vxm::DrawLabel(wanted.data(), width, height, 0, 0, text, scale, vxm::Colour{255, 255, 255, 255});
  int wrong = 0;
  for (int y = -1; y < height + 2; ++y) {
    for (int x = -1; x < width + 1; ++x) {
      const bool inside = x >= 0 && y >= 0 && x < width && y < height;
      const bool dot = inside && wanted[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3] != 0;
      const std::uint8_t* p = sheet.At(left + x, top + y);
      wrong += p[0] != (dot ? ink : paper) || p[3] != 255;
    }
  }
  return wrong;
}

// Four cells of a movie of ten frames show frames 0, 3, 6 and 9 (evenly
// spaced, rounded to the nearest), in rows of two. Cells of 160 x 90 are 6
// apart, a row 90 + 10 + 4 + 6 = 110 high; a label 15 characters long is
// 118 wide at 2 pixels a dot. Under a cell of 60 it is drawn at 1 pixel a
// dot (59 wide). On white the ink is dark (20), on the default grey light.
// A frame narrower or shorter than its box is centred in it.
TEST(VxmSheet, CellsShowEvenlySpacedFramesWithTheirLabels) {
  const testsupport::TempMovie movie(R"({"format":"vxm","version":1,"width":40,"height":30,"frameRate":100,
      "frameCount":10,"shapes":[]})");
  struct Case {
    std::vector<std::string> options;
    int boxWidth, boxHeight, scale, ink, paper;
    int cellWidth, cellHeight;  // the 4:3 frame fitted in the box, centred
  } cases[] = {
      {{"--size", "160x90"}, 160, 90, 2, 230, 40, 120, 90},
      {{"--size", "160x90", "--background", "white"}, 160, 90, 2, 20, 255, 120, 90},
      {{"--size", "60x40", "--background", "#808080"}, 60, 40, 1, 20, 128, 53, 40},
      {{"--size", "60x40", "--background", "#7f7f7f"}, 60, 40, 1, 230, 127, 53, 40},
      {{"--size", "60x100", "--background", "white"}, 60, 100, 1, 20, 255, 60, 45},
  };
  const char* labels[] = {"#0  00:00:00:00", "#3  00:00:00:03", "#6  00:00:00:06", "#9  00:00:00:09"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[1] + (c.options.size() > 2 ? " " + c.options[3] : ""));
    const std::string out = vxmtest::FreshFolder("sheet-cells");
    std::vector<std::string> args = {"sheet", movie.Path(), "--count", "4", "--columns", "2", "--out", out + "/s.png", "-q"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = vxmtest::RunVxm(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto sheet = vxmtest::ReadPng(out + "/s.png");
    ASSERT_EQ(sheet.width, 2 * c.boxWidth + 3 * 6);
    ASSERT_EQ(sheet.height, 2 * (c.boxHeight + 14) + 3 * 6);
    for (int k = 0; k < 4; ++k) {
      const int boxX = 6 + (k % 2) * (c.boxWidth + 6), boxY = 6 + (k / 2) * (c.boxHeight + 14 + 6);
      const int width = vxm::LabelWidth(labels[k], c.scale);
      EXPECT_EQ(WrongDots(sheet, boxX + (c.boxWidth - width) / 2, boxY + c.boxHeight + 2, labels[k], c.scale, c.ink,
                          c.paper),
                0)
          << labels[k];
      // The cell's first light square, its grey border (128) round it, then paper.
      const int x0 = boxX + (c.boxWidth - c.cellWidth) / 2, y0 = boxY + (c.boxHeight - c.cellHeight) / 2;
      EXPECT_EQ(sheet.At(x0, y0)[0], 204) << labels[k];
      EXPECT_EQ(sheet.At(x0 - 1, y0)[0], 128) << labels[k];
      EXPECT_EQ(sheet.At(x0, y0 - 1)[0], 128) << labels[k];
      EXPECT_EQ(sheet.At(x0 + c.cellWidth, y0 + c.cellHeight)[0], 128) << labels[k];
      if (c.paper != 128) {
        EXPECT_EQ(sheet.At(x0 - 2, y0)[0], c.paper) << labels[k];
        EXPECT_EQ(sheet.At(x0, y0 - 2)[0], c.paper) << labels[k];
      }
    }
  }
}

}  // namespace
