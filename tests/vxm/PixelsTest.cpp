// Premultiplied frames to straight pixels, the progress line and the labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/StraightAlpha.h"

#include "vxm/LabelFont.h"
#include "vxm/Pixels.h"
#include "vxm/Progress.h"

namespace {

// Premultiplied BGRA: half-transparent red, opaque blue, empty.
const std::uint8_t kFrame[] = {0, 0, 128, 128, 255, 0, 0, 255, 0, 0, 0, 0};

TEST(Pixels, StraightAlphaInEitherOrder) {
  const vxm::FrameView view{kFrame, 3, 1, 12};
  const auto rgba = vxm::StraightPixels(view, vxm::ChannelOrder::kRgba, std::nullopt);
  EXPECT_EQ(rgba, (std::vector<std::uint8_t>{255, 0, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0}));
  const auto bgra = vxm::StraightPixels(view, vxm::ChannelOrder::kBgra, std::nullopt);
  EXPECT_EQ(bgra, (std::vector<std::uint8_t>{0, 0, 255, 128, 255, 0, 0, 255, 0, 0, 0, 0}));
}

// Opaque and empty pixels go four at a time, the others through the table:
// every mix of them in a block, any count, in place or not, in either order,
// gives what the formula gives pixel by pixel.
TEST(Pixels, StraightAlphaOfEveryKindOfBlock) {
  const std::uint8_t opaque[4] = {10, 20, 30, 255}, empty[4] = {0, 0, 0, 0}, half[4] = {40, 0, 128, 128},
                     faint[4] = {1, 2, 3, 3};
  const std::uint8_t* kinds[] = {opaque, empty, half, faint};
  std::vector<std::uint8_t> pixels;
  for (int block = 0; block < 256; ++block) {  // four pixels of every combination of kinds
    for (int k = 0; k < 4; ++k) {
      const std::uint8_t* p = kinds[(block >> (2 * k)) & 3];
      pixels.insert(pixels.end(), p, p + 4);
    }
  }
  const auto formula = [](const std::uint8_t* bgra, host::ChannelOrder order) {
    const unsigned a = bgra[3];
    const auto straight = [a](unsigned c) { return a ? std::uint8_t(std::min(255u, (c * 255 + a / 2) / a)) : 0; };
    const std::uint8_t r = straight(bgra[2]), g = straight(bgra[1]), b = straight(bgra[0]);
    return order == host::ChannelOrder::kRgba ? std::vector<std::uint8_t>{r, g, b, std::uint8_t(a)}
                                              : std::vector<std::uint8_t>{b, g, r, std::uint8_t(a)};
  };
  for (const auto order : {host::ChannelOrder::kRgba, host::ChannelOrder::kBgra}) {
    for (const std::int32_t count : {1, 3, 4, 5, 7, 1023}) {  // of 1024, so one is past the end
      for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(std::to_string(count) + (inPlace ? " in place" : "") +
                     (order == host::ChannelOrder::kRgba ? " rgba" : " bgra"));
        std::vector<std::uint8_t> out(inPlace ? pixels : std::vector<std::uint8_t>(pixels.size(), 0xee));
        host::PremultipliedBgraToStraight(inPlace ? out.data() : pixels.data(), out.data(), count, order);
        for (std::int32_t i = 0; i < count; ++i) {
          const std::vector<std::uint8_t> got(out.begin() + i * 4, out.begin() + i * 4 + 4);
          ASSERT_EQ(got, formula(pixels.data() + i * 4, order)) << "pixel " << i;
        }
        EXPECT_EQ(out[std::size_t(count) * 4], inPlace ? pixels[std::size_t(count) * 4] : 0xee) << "past the end";
      }
    }
  }
}

// Each colour at each alpha comes out as colour × 255 / alpha to the nearest
// whole value (halves up), and no more than 255 where a colour exceeds its alpha.
TEST(Pixels, StraightAlphaRoundsEveryColourAtEveryAlpha) {
  for (unsigned a = 1; a < 256; ++a) {
    std::vector<std::uint8_t> pixels, expected;
    for (unsigned c = 0; c < 256; ++c) {
      const auto b = std::uint8_t(c), g = std::uint8_t(255 - c), r = std::uint8_t(c / 2);
      pixels.insert(pixels.end(), {b, g, r, std::uint8_t(a)});
      const auto straight = [a](unsigned v) {
        return std::uint8_t(std::min(255L, std::lround(double(v) * 255.0 / double(a))));
      };
      expected.insert(expected.end(), {straight(r), straight(g), straight(b), std::uint8_t(a)});
    }
    std::vector<std::uint8_t> out(pixels.size());
    host::PremultipliedBgraToStraight(pixels.data(), out.data(), 256, host::ChannelOrder::kRgba);
    ASSERT_EQ(out, expected) << "alpha " << a;
  }
}

TEST(Pixels, OverABackgroundIsOpaque) {
  const vxm::FrameView view{kFrame, 3, 1, 12};
  const auto rgba = vxm::StraightPixels(view, vxm::ChannelOrder::kRgba, vxm::Colour{0, 0, 255, 255});
  EXPECT_EQ(rgba, (std::vector<std::uint8_t>{128, 0, 127, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
}

TEST(Pixels, BottomUpRowsComeOutTopDown) {
  const std::uint8_t rows[] = {1, 1, 1, 255, 2, 2, 2, 255};  // row 0 in memory is the picture's bottom
  const vxm::FrameView view{rows + 4, 1, 2, -4};
  EXPECT_EQ(vxm::StraightPixels(view, vxm::ChannelOrder::kBgra, std::nullopt),
            (std::vector<std::uint8_t>{2, 2, 2, 255, 1, 1, 1, 255}));
}

TEST(Progress, ShowsRateAndTimeLeft) {
  EXPECT_EQ(vxm::FormatProgress(0, 10, 0), "[                              ] 0/10");
  const std::string line = vxm::FormatProgress(5, 10, 2.0);
  EXPECT_NE(line.find("5/10"), std::string::npos) << line;
  EXPECT_NE(line.find("2.5 fps"), std::string::npos) << line;
  EXPECT_NE(line.find("0:02 left"), std::string::npos) << line;
  EXPECT_NE(vxm::FormatProgress(10, 600, 1.0).find("0:59 left"), std::string::npos);
  EXPECT_NE(vxm::FormatProgress(1, 600, 1.0).find("9:59 left"), std::string::npos);
}

TEST(LabelFont, DrawsInsideAndClips) {
  std::vector<std::uint8_t> pixels(20 * 10 * 4, 0);
  vxm::DrawLabel(pixels.data(), 20, 10, 0, 0, "1", 1, vxm::Colour{255, 255, 255, 255});
  // The "1" glyph: its stem is the middle dot of every row.
  for (int y = 0; y < 5; ++y) EXPECT_EQ(pixels[(std::size_t(y) * 20 + 1) * 4 + 3], 255) << y;
  EXPECT_EQ(pixels[(std::size_t(5) * 20 + 1) * 4 + 3], 0);
  vxm::DrawLabel(pixels.data(), 20, 10, 18, 8, "888", 2, vxm::Colour{255, 255, 255, 255});  // no write outside
  EXPECT_EQ(vxm::LabelWidth("12", 2), 14);
}

}  // namespace
