#pragma once
// The time base describe file reports for a movie, and the frame a host tick
// names by it.
#include <cstdint>

namespace ImporterVexel {

struct TimeBase {
  std::int32_t unitsPerSecond = 0;
  std::int32_t unitsPerFrame = 0;
  std::int32_t durationUnits = 0;
};

// The base for `rate` frames a second and `frameCount` frames: the rate to
// its nearest thousandth, stated in hundredths (rate × 100 units a second, 100
// a frame) when that is a whole number of hundredths, else in thousandths
// (rate × 1000 units a second, 1000 a frame). A clip too long for thousandths
// (over 2 147 483 frames) takes the nearest hundredth; a duration that fits in
// neither is the longest whole number of frames that does.
TimeBase TimeBaseOf(double rate, std::int32_t frameCount);

// The frame that host tick `time` names by a base of `unitsPerSecond` ÷
// `unitsPerFrame` frames a second on a clock of `ticksPerSecond`: the floor of
// time × unitsPerSecond ÷ (unitsPerFrame × ticksPerSecond), except that a time
// within a thousandth of a frame before a frame's start names that frame.
// Exact; not clamped into a movie. 0 where the base or the clock has no
// positive rate.
std::int64_t FrameOfTick(std::int64_t time, std::int32_t unitsPerSecond, std::int32_t unitsPerFrame,
                         std::int64_t ticksPerSecond);

}  // namespace ImporterVexel
