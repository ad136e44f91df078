// Premultiplied frames to straight pixels, the progress line and the labels.
#include <gtest/gtest.h>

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
