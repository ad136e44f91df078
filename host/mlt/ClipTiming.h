#pragma once
// Which frame of a movie an MLT position shows, and how many positions the
// movie lasts, when the profile's frame rate is the movie's or another.
//
// Rates within a thousandth of each other are one rate (the module reports
// rates to a thousandth of a frame per second, so 29.97 stands for 30000/1001
// and 23.976 for 24000/1001):
// position n shows frame n. Otherwise the movie keeps its own speed and
// duration: position n shows the frame on screen at the position's start time,
// n ÷ profile rate, so frames repeat at a higher profile rate and are skipped
// at a lower one. Everything is integer arithmetic on the two rates'
// numerators and denominators, so nothing drifts over a long clip.
#include <cstdint>

#include "host/ImporterHost.h"

namespace vxmmlt {

class ClipTiming {
 public:
  // `profileNum` ÷ `profileDen`: the profile's frames per second.
  ClipTiming(const host::ClipInfo& clip, std::int32_t profileNum, std::int32_t profileDen);

  // Positions that show a frame of the movie; at least 1.
  std::int32_t Length() const;
  // The movie's frame at `position`, inside the movie.
  std::int32_t FrameAt(std::int64_t position) const;
  bool SameRate() const { return sameRate; }

 private:
  std::int64_t frames;
  // Movie frames per second: unitsPerSecond ÷ unitsPerFrame; profile: num ÷ den.
  std::int64_t unitsPerSecond, unitsPerFrame, profileNum, profileDen;
  bool usable;
  bool sameRate;
};

}  // namespace vxmmlt
