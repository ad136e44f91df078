// MLT positions to movie frames and clip lengths, for equal and differing rates.
#include <gtest/gtest.h>

#include <vector>

#include "ClipTiming.h"

namespace {

// A clip as describe file reports it: the rate in hundredths (or in
// `unitsPerFrame`ths), frames × unitsPerFrame units.
host::ClipInfo Clip(std::int32_t hundredthsPerSecond, std::int32_t frames, std::int32_t unitsPerFrame = 100) {
  host::ClipInfo c;
  c.width = 320;
  c.height = 240;
  c.unitsPerSecond = hundredthsPerSecond;
  c.unitsPerFrame = unitsPerFrame;
  c.durationUnits = frames * unitsPerFrame;
  return c;
}

struct Case {
  const char* name;
  std::int32_t movieRate100, frames, profileNum, profileDen;
  std::int32_t length;
  bool sameRate;
  std::vector<std::int32_t> firstFrames;  // FrameAt(0), FrameAt(1), ...
};

TEST(ClipTiming, MapsPositionsAndLengths) {
  const Case cases[] = {
      {"same rate", 2400, 48, 24, 1, 48, true, {0, 1, 2, 3}},
      {"movie 29.97, profile 30000/1001", 2997, 300, 30000, 1001, 300, true, {0, 1, 2, 3, 4}},
      {"movie 23.97, profile 24000/1001", 2397, 10, 24000, 1001, 10, true, {0, 1, 2}},
      {"profile twice the movie's rate", 2400, 48, 48, 1, 96, false, {0, 0, 1, 1, 2, 2}},
      {"profile half the movie's rate", 2400, 48, 12, 1, 24, false, {0, 2, 4, 6}},
      {"movie 24 in a 25 profile", 2400, 48, 25, 1, 50, false, {0, 0, 1, 2, 3, 4}},
      {"movie 30 in a 24 profile", 3000, 60, 24, 1, 48, false, {0, 1, 2, 3, 5}},
      {"a still", 3000, 1, 25, 1, 1, false, {0, 0, 0}},
      {"no frames", 2400, 0, 24, 1, 1, true, {0, 0}},
      {"unusable profile rate", 2400, 48, 0, 1, 48, true, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const vxmmlt::ClipTiming timing(Clip(c.movieRate100, c.frames), c.profileNum, c.profileDen);
    EXPECT_EQ(timing.Length(), c.length);
    EXPECT_EQ(timing.SameRate(), c.sameRate);
    for (std::size_t p = 0; p < c.firstFrames.size(); ++p) {
      EXPECT_EQ(timing.FrameAt(std::int64_t(p)), c.firstFrames[p]) << "position " << p;
    }
  }
}

// 23.976 in thousandths and 24000/1001 differ by a millionth: one rate.
TEST(ClipTiming, AThousandthsRateMeetsItsNtscProfile) {
  const vxmmlt::ClipTiming timing(Clip(23976, 10001, 1000), 24000, 1001);
  EXPECT_TRUE(timing.SameRate());
  EXPECT_EQ(timing.Length(), 10001);
  EXPECT_EQ(timing.FrameAt(10000), 10000);
}

// Rates a thousandth of the profile's apart, either way, are one rate; a
// little more apart they are two.
TEST(ClipTiming, RatesMeetWithinAThousandthOfTheProfiles) {
  const struct {
    std::int32_t millionthsPerSecond;
    bool sameRate;
  } cases[] = {{24024000, true}, {23976000, true}, {24024001, false}, {23975999, false}, {24000000, true}};
  for (const auto& c : cases) {
    const vxmmlt::ClipTiming timing(Clip(c.millionthsPerSecond, 10, 1000000), 24, 1);
    EXPECT_EQ(timing.SameRate(), c.sameRate) << c.millionthsPerSecond;
  }
  const vxmmlt::ClipTiming whole(Clip(24, 48, 1), 25, 1);  // one unit a frame: 24 in a 25 profile
  EXPECT_FALSE(whole.SameRate());
  EXPECT_EQ(whole.Length(), 50);
}

TEST(ClipTiming, KeepsInsideTheMovie) {
  const vxmmlt::ClipTiming same(Clip(2400, 48), 24, 1);
  EXPECT_EQ(same.FrameAt(-5), 0);
  EXPECT_EQ(same.FrameAt(47), 47);
  EXPECT_EQ(same.FrameAt(48), 47);
  EXPECT_EQ(same.FrameAt(INT64_MAX), 47);
  const vxmmlt::ClipTiming faster(Clip(2400, 48), 50, 1);
  EXPECT_EQ(faster.FrameAt(faster.Length() - 1), 47);
  EXPECT_EQ(faster.FrameAt(INT64_MAX), 47);
}

// Hours into a clip at NTSC rates, the frame still follows from integers alone.
TEST(ClipTiming, DoesNotDriftOverLongClips) {
  const vxmmlt::ClipTiming timing(Clip(5994, 1000000), 30000, 1001);  // 59.94 into 29.97
  EXPECT_FALSE(timing.SameRate());
  for (std::int64_t p : {0LL, 1LL, 107892LL, 499999LL}) {
    // 59.94 × 1001 ÷ 30000 = 2 - 0.0002: just under two frames per position.
    const std::int64_t expected = p * 1001 * 5994 / (30000LL * 100);
    EXPECT_EQ(timing.FrameAt(p), expected) << "position " << p;
  }
  EXPECT_EQ(timing.Length(), (1000000LL * 30000 * 100 + 1001LL * 5994 - 1) / (1001LL * 5994));
}

}  // namespace
