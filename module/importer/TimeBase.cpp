#include "importer/TimeBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/Truncation.h"

namespace ImporterVexel {
namespace {

constexpr std::int64_t kLongestThousandthsClip = INT32_MAX / 1000;

// frameCount × unitsPerFrame, at most the whole frames that fit in 32 bits.
std::int32_t DurationUnits(std::int32_t frameCount, std::int32_t unitsPerFrame) {
  const std::int64_t most = INT32_MAX / unitsPerFrame * unitsPerFrame;
  return std::int32_t(std::clamp(std::int64_t(frameCount) * unitsPerFrame, -most, most));
}

}  // namespace

TimeBase TimeBaseOf(double rate, std::int32_t frameCount) {
  // A rate written with up to three decimals arrives as the double nearest
  // to it: rounding gives back its digits.
  const std::int64_t thousandths = TruncateSaturating<std::int64_t>(std::round(rate * 1000));
  const bool thousandthsFit = thousandths % 10 != 0 && thousandths <= INT32_MAX && thousandths >= INT32_MIN &&
                              std::abs(std::int64_t(frameCount)) <= kLongestThousandthsClip;
  TimeBase base;
  if (thousandthsFit) {
    base.unitsPerSecond = std::int32_t(thousandths);
    base.unitsPerFrame = 1000;
  } else {
    base.unitsPerSecond = TruncateSaturating<std::int32_t>(std::round(rate * 100));
    base.unitsPerFrame = 100;
  }
  base.durationUnits = DurationUnits(frameCount, base.unitsPerFrame);
  return base;
}

std::int64_t FrameOfTick(std::int64_t time, std::int32_t unitsPerSecond, std::int32_t unitsPerFrame,
                         std::int64_t ticksPerSecond) {
  if (unitsPerSecond <= 0 || unitsPerFrame <= 0 || ticksPerSecond <= 0) return 0;
  // floor((1000 × time × unitsPerSecond + unitsPerFrame × ticks) ÷
  // (1000 × unitsPerFrame × ticks)): the quotient with a thousandth of a
  // frame added. At most 2^105: exact in 128 bits.
  const __int128 perFrame = __int128(unitsPerFrame) * ticksPerSecond;
  const __int128 numerator = __int128(1000) * time * unitsPerSecond + perFrame;
  const __int128 denominator = 1000 * perFrame;
  __int128 frame = numerator / denominator;
  if (numerator % denominator < 0) --frame;  // floor for times before 0
  const __int128 last = INT64_MAX;
  return frame > last ? INT64_MAX : frame < -last ? -INT64_MAX : std::int64_t(frame);
}

}  // namespace ImporterVexel
