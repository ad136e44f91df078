// The time base for a rate and a frame count, and the frame a tick names by
// it, at their edges: clips too long for thousandths, rates a host cannot
// use, the thousandth of a frame before a start, times at the clock's ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "importer/TimeBase.h"

namespace {

using ImporterVexel::FrameOfTick;
using ImporterVexel::TimeBaseOf;

TEST(TimeBase, StatesTheRateInHundredthsOrThousandthsAndTheDurationWithoutWrapping) {
  struct Case {
    double rate;
    std::int32_t frames;
    std::int32_t unitsPerSecond, unitsPerFrame, durationUnits;
  } cases[] = {
      {24, 48, 2400, 100, 4800},
      {29.97, 10, 2997, 100, 1000},
      {59.94, 10, 5994, 100, 1000},
      {23.976, 10, 23976, 1000, 10000},
      {24000.0 / 1001, 10, 23976, 1000, 10000},  // the nearest thousandth
      {0.999, 3, 999, 1000, 3000},
      {12.3456, 1, 12346, 1000, 1000},
      {29.9701, 1, 2997, 100, 100},  // its nearest thousandth is a whole hundredth
      {0.001, 1, 1, 1000, 1000},
      {0.0004, 1, 0, 100, 100},  // no unit: no later frame by time
      {23.976, 2147483, 23976, 1000, 2147483000},  // the longest clip in thousandths
      {23.976, 2147484, 2398, 100, 214748400},     // one frame more: the nearest hundredth
      {23.976, INT32_MAX, 2398, 100, 2147483600},  // the longest whole number of frames that fits
      {24, INT32_MAX, 2400, 100, 2147483600},
      {24, INT32_MIN, 2400, 100, -2147483600},
      {2147483.647, 1, INT32_MAX, 1000, 1000},
      {2147483.649, 1, 214748365, 100, 100},
      {1e300, 1, INT32_MAX, 100, 100},
      {-2.5, 1, -250, 100, 100},
      {std::nan(""), 2, 0, 100, 200},
  };
  for (const Case& c : cases) {
    const auto base = TimeBaseOf(c.rate, c.frames);
    EXPECT_EQ(base.unitsPerSecond, c.unitsPerSecond) << c.rate << " fps, " << c.frames << " frames";
    EXPECT_EQ(base.unitsPerFrame, c.unitsPerFrame) << c.rate << " fps, " << c.frames << " frames";
    EXPECT_EQ(base.durationUnits, c.durationUnits) << c.rate << " fps, " << c.frames << " frames";
  }
}

TEST(TimeBase, ATickNamesTheFrameItFallsInOrOneAThousandthOfAFrameAhead) {
  struct Case {
    std::int64_t time;
    std::int32_t unitsPerSecond, unitsPerFrame;
    std::int64_t ticksPerSecond;
    std::int64_t frame;
  } cases[] = {
      // 10 frames a second on 120 ticks a second: 12 ticks a frame.
      {36, 1000, 100, 120, 3},
      {35, 1000, 100, 120, 2},
      {0, 1000, 100, 120, 0},
      {-1, 1000, 100, 120, -1},
      // One frame a second on a microsecond clock: a thousandth of a frame is 1000 ticks.
      {999000, 100, 100, 1000000, 1},
      {998999, 100, 100, 1000000, 0},
      {-1000, 100, 100, 1000000, 0},
      {-1001, 100, 100, 1000000, -1},
      // 23.976 on 705 600 000 ticks: frame 1 starts at 29 429 429.43, a thousandth before it 29 400 000.
      {29429429, 23976, 1000, 705600000, 1},
      {29400000, 23976, 1000, 705600000, 1},
      {29399999, 23976, 1000, 705600000, 0},
      // The clock's ends, exactly and clamped.
      {INT64_MAX, INT32_MAX, 1, 1, INT64_MAX},
      {INT64_MIN, INT32_MAX, 1, 1, -INT64_MAX},
      {INT64_MAX, 1, 1000, INT64_MAX, 0},
      // A base or a clock without a rate.
      {5000, 0, 100, 1000, 0},
      {5000, 100, 0, 1000, 0},
      {5000, 100, 100, 0, 0},
      {5000, -100, 100, 1000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameOfTick(c.time, c.unitsPerSecond, c.unitsPerFrame, c.ticksPerSecond), c.frame)
        << "tick " << c.time << " at " << c.unitsPerSecond << "/" << c.unitsPerFrame << " on " << c.ticksPerSecond;
  }
}

}  // namespace
