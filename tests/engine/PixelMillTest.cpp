#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/PixelMill.h"
#include "support/Pictures.h"

namespace {

using testsupport::Picture;

// Every byte of a fresh picture, so that a test sees what a call wrote.
constexpr std::uint32_t kUntouched = 0xEEEEEEEE;

// A picture of `kUntouched` whose rows hold `extra` pixels beyond its width.
Picture Padded(int w, int h, int extra = 0) { return Picture(w, h, kUntouched, (w + extra) * 4); }

std::int32_t Scale(Picture& src, Picture& dst, bool bottomUp = false) {
  const std::uint8_t* start = bottomUp ? src.Row(src.height - 1) : src.Row(0);
  return PM_ScaleConvert(start, bottomUp ? -src.rowBytes : src.rowBytes, src.width, src.height, 8, 0,
                         dst.Bytes(), dst.rowBytes, dst.width, dst.height, bottomUp ? 4100 : 4, 0, 4);
}

TEST(PixelMill, FillClearsTheAreaAndNothingBeyondIt) {
  Picture p = Padded(3, 2, 2);
  ASSERT_EQ(PM_FillWithTransparentBlack(p.Bytes(), p.rowBytes, 3, 2, 4), 0);
  for (int y = 0; y < 2; ++y) {
    for (int i = 0; i < 12; ++i) EXPECT_EQ(p.Row(y)[i], 0);
    for (int i = 12; i < p.rowBytes; ++i) EXPECT_EQ(p.Row(y)[i], 0xEE);  // row padding untouched
  }
}

// libyuv's fixed-point filters may round a component by one.
TEST(PixelMill, UniformPicturesStayUniformAtEverySize) {
  const std::pair<int, int> sizes[][2] = {
      {{1, 1}, {1, 1}}, {{1, 1}, {5, 3}}, {{4, 4}, {2, 2}}, {{7, 3}, {2, 9}}, {{64, 48}, {1, 1}}, {{3, 3}, {3, 3}}};
  for (const auto& s : sizes) {
    Picture src = Padded(s[0].first, s[0].second, 1), dst = Padded(s[1].first, s[1].second, 3);
    for (int y = 0; y < src.height; ++y)
      for (int x = 0; x < src.width; ++x) src.Set(x, y, 10, 20, 30, 200);
    ASSERT_EQ(Scale(src, dst), 0);
    int wrong = 0;
    for (int y = 0; y < dst.height; ++y) {
      for (int x = 0; x < dst.width; ++x) {
        const std::uint8_t* p = dst.Pixel(x, y);
        if (std::abs(p[0] - 10) > 1 || std::abs(p[1] - 20) > 1 || std::abs(p[2] - 30) > 1 || std::abs(p[3] - 200) > 2)
          ++wrong;
      }
      EXPECT_EQ(dst.Row(y)[dst.width * 4], 0xEE);  // stride padding untouched
    }
    EXPECT_EQ(wrong, 0) << s[0].first << "x" << s[0].second << " -> " << s[1].first << "x" << s[1].second;
  }
}

TEST(PixelMill, SameSizeCopiesExactlyAndBottomUpSourcesFlip) {
  Picture src = Padded(3, 2), same = Padded(3, 2), flipped = Padded(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) src.Set(x, y, std::uint8_t(x), std::uint8_t(y), 7, 255);
  ASSERT_EQ(Scale(src, same), 0);
  EXPECT_EQ(same.pixels, src.pixels);
  ASSERT_EQ(Scale(src, flipped, true), 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(flipped.Pixel(x, y)[1], 1 - y) << x << "," << y;
}

TEST(PixelMill, ABottomUpSourceThatIsScaledIsReadFromItsLowestRowUp) {
  // Rows in memory: 0 is the picture's bottom. Each row has its own value.
  Picture src = Padded(2, 4), dst = Padded(4, 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) src.Set(x, y, std::uint8_t(40 * y), 0, 0, 255);
  ASSERT_EQ(Scale(src, dst, true), 0);
  // The top output row comes from the last rows in memory, nearest sampling
  // or averaging alike: a high value above a low one.
  EXPECT_GT(dst.Pixel(1, 0)[0], 80);
  EXPECT_LT(dst.Pixel(1, 1)[0], 80);
  EXPECT_GT(dst.Pixel(1, 0)[0], dst.Pixel(1, 1)[0]);
}

// One side kept, the other scaled: a picture one pixel wide scales in height
// (and one pixel high in width) instead of being copied row for row.
TEST(PixelMill, OneSideKeptTheOtherIsScaled) {
  struct Case {
    int fromW, fromH, toW, toH;
  } cases[] = {{1, 4, 1, 2}, {1, 2, 1, 4}, {1, 3, 1, 7}, {4, 1, 2, 1}, {2, 1, 5, 1}, {3, 4, 3, 2}};
  for (const Case& c : cases) {
    const bool tall = c.fromW == c.toW;
    // A ramp along the scaled side, 40 a pixel.
    Picture src = Padded(c.fromW, c.fromH, 1), dst = Padded(c.toW, c.toH, 1);
    for (int y = 0; y < c.fromH; ++y)
      for (int x = 0; x < c.fromW; ++x) src.Set(x, y, std::uint8_t(40 * (tall ? y : x)), 0, 0, 255);
    ASSERT_EQ(Scale(src, dst), 0);
    const int from = tall ? c.fromH : c.fromW, to = tall ? c.toH : c.toW;
    const std::string name = std::to_string(c.fromW) + "x" + std::to_string(c.fromH) + " -> " +
                             std::to_string(c.toW) + "x" + std::to_string(c.toH);
    for (int i = 0; i < to; ++i) {
      // Output pixel i covers source pixels i × from ÷ to onwards: whatever
      // the filter, it lies within the ramp's values over that span.
      const double low = 40.0 * std::max(0.0, std::floor(double(i) * from / to) - 1);
      const double high = 40.0 * std::min(double(from - 1), std::ceil(double(i + 1) * from / to));
      for (int j = 0; j < (tall ? c.toW : c.toH); ++j) {
        const std::uint8_t* p = tall ? dst.Pixel(j, i) : dst.Pixel(i, j);
        EXPECT_GE(p[0] + 1, low) << name << ", pixel " << i;
        EXPECT_LE(p[0], high + 1) << name << ", pixel " << i;
        EXPECT_GE(p[3], 253) << name << ", pixel " << i;  // as for uniform pictures
      }
    }
    // The ends of the ramp stay its ends.
    const std::uint8_t* first = dst.Pixel(0, 0);
    const std::uint8_t* last = tall ? dst.Pixel(0, c.toH - 1) : dst.Pixel(c.toW - 1, 0);
    EXPECT_LT(first[0], last[0]) << name;
    for (int y = 0; y < dst.height; ++y) EXPECT_EQ(dst.Row(y)[dst.width * 4], 0xEE) << name;  // padding untouched
  }
}

TEST(PixelMill, DownscaleByTwoAveragesEachBlock) {
  Picture src = Padded(4, 2), dst = Padded(2, 1);
  // Left block: black and white columns; right block: all 100.
  for (int y = 0; y < 2; ++y) {
    src.Set(0, y, 0, 0, 0, 0);
    src.Set(1, y, 200, 200, 200, 200);
    src.Set(2, y, 100, 100, 100, 100);
    src.Set(3, y, 100, 100, 100, 100);
  }
  ASSERT_EQ(Scale(src, dst), 0);
  EXPECT_NEAR(dst.Pixel(0, 0)[0], 100, 1);
  EXPECT_NEAR(dst.Pixel(0, 0)[3], 100, 1);
  EXPECT_EQ(dst.Pixel(1, 0)[2], 100);
}

TEST(PixelMill, RefusesBadArgumentsAndTouchesNothing) {
  Picture src = Padded(4, 4), dst = Padded(4, 4);
  const std::vector<std::uint32_t> untouched = dst.pixels;
  const std::uint8_t* s = src.Bytes();
  std::uint8_t* d = dst.Bytes();
  EXPECT_NE(PM_ScaleConvert(nullptr, 16, 4, 4, 8, 0, d, 16, 4, 4, 4, 0, 4), 0);
  EXPECT_NE(PM_ScaleConvert(s, 16, 4, 4, 8, 0, nullptr, 16, 4, 4, 4, 0, 4), 0);
  EXPECT_NE(PM_ScaleConvert(s, 12, 4, 4, 8, 0, d, 16, 4, 4, 4, 0, 4), 0);   // source rows too short
  EXPECT_NE(PM_ScaleConvert(s, 16, 4, 4, 8, 0, d, 8, 4, 4, 4, 0, 4), 0);    // destination rows too short
  EXPECT_NE(PM_ScaleConvert(s, 16, 0, 4, 8, 0, d, 16, 4, 4, 4, 0, 4), 0);   // empty source
  EXPECT_NE(PM_ScaleConvert(s, 16, 4, 4, 8, 0, d, 16, -4, 4, 4, 0, 4), 0);  // negative size
  EXPECT_NE(PM_ScaleConvert(s, 16, 4, 4, 16, 0, d, 16, 4, 4, 4, 0, 4), 0);  // unknown source format
  EXPECT_NE(PM_ScaleConvert(s, 16, 4, 4, 8, 0, d, 16, 4, 4, 4100, 0, 4), 0);  // flip flag with top-down rows
  EXPECT_NE(PM_ScaleConvert(s, 0, 4, 4, 8, 0, d, 16, 4, 4, 4100, 0, 4), 0);   // flip flag, every row in one place
  EXPECT_NE(PM_ScaleConvert(s, 0, 4, 4, 8, 0, d, 16, 2, 2, 4100, 0, 4), 0);   // the same, scaled
  EXPECT_NE(PM_FillWithTransparentBlack(d, 8, 4, 4, 4), 0);
  EXPECT_NE(PM_FillWithTransparentBlack(nullptr, 16, 4, 4, 4), 0);
  EXPECT_EQ(dst.pixels, untouched);
}

}  // namespace
