/*
 * Compares and divides the movie's and the profile's frame rates as 128-bit cross products. The
 * constructor decides once whether positions map one to one; length and frame lookup then branch
 * on that and clamp into int32 range.
 */
#include "ClipTiming.h"

#include <algorithm>

namespace vxmmlt {
namespace {

std::int32_t Clamp32(__int128 v, std::int32_t low, std::int32_t high) {
  return v < low ? low : v > high ? high : std::int32_t(v);
}

}  // namespace

ClipTiming::ClipTiming(const host::ClipInfo& clip, std::int32_t num, std::int32_t den)
    : frames(clip.FrameCount()),
      unitsPerSecond(clip.unitsPerSecond),
      unitsPerFrame(clip.unitsPerFrame),
      profileNum(num),
      profileDen(den),
      usable(clip.unitsPerSecond > 0 && clip.unitsPerFrame > 0 && num > 0 && den > 0) {
  // |movie rate - profile rate| <= profile rate ÷ 1000, cross-multiplied.
  const __int128 movie = __int128(unitsPerSecond) * profileDen;
  const __int128 profile = __int128(profileNum) * unitsPerFrame;
  const __int128 difference = movie > profile ? movie - profile : profile - movie;
  // Unusable rates count as the same rate, which keeps zero divisors out of the divisions below.
  // For 2997/100 against 30000/1001 the products are 2999997 and 3000000: 3 × 1000 is within the
  // limit.
  sameRate = !usable || difference * 1000 <= profile;
}

std::int32_t ClipTiming::Length() const {
  if (sameRate) return std::max<std::int32_t>(1, Clamp32(frames, 1, INT32_MAX));
  // The first position whose start time is past the last frame:
  // ceil(frames × profileNum × unitsPerFrame ÷ (profileDen × unitsPerSecond)).
  const __int128 numerator = __int128(frames) * profileNum * unitsPerFrame;
  const __int128 denominator = __int128(profileDen) * unitsPerSecond;
  // Adding denominator - 1 rounds up. Ten frames at 25 fps in a 30 fps profile give 324 / 25 = 12;
  // position 11 still shows frame 9.
  return Clamp32((numerator + denominator - 1) / denominator, 1, INT32_MAX);
}

std::int32_t ClipTiming::FrameAt(std::int64_t position) const {
  const std::int32_t last = frames > 0 ? Clamp32(frames - 1, 0, INT32_MAX) : 0;
  if (position <= 0) return 0;
  if (sameRate) return Clamp32(position, 0, last);
  // floor(position ÷ profile rate × movie rate)
  const __int128 numerator = __int128(position) * profileDen * unitsPerSecond;
  const __int128 denominator = __int128(profileNum) * unitsPerFrame;
  return Clamp32(numerator / denominator, 0, last);
}

}  // namespace vxmmlt
