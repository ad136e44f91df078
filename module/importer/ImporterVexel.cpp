#include "importer/ImporterVexel.h"

#include "executor/MarshalledCalls.h"

namespace ImporterVexel {

ImporterVexel::ImporterVexel()
    : releasing(false),
      fileKey(0),
      fileSubKey(0),
      pixelAspectNum(1),
      pixelAspectDen(1),
      unitsPerSecond(0),
      ticksPerSecond(0),
      timeSuite(nullptr),
      tpixCacheSuite(nullptr),
      tpixCreatorSuite(nullptr),
      tpixSuite(nullptr),
      frameCount(0),
      frameRate(0.0),
      movieLoaded(false),
      frameWidth(0),
      frameHeight(0) {}

ImporterVexel::~ImporterVexel() {
  if (!movieLoaded) return;
  try {
    MarshalDestroyPlayer(&playerHost);
  } catch (const IVException&) {
    // The instance goes away in any case.
  }
  movieLoaded = false;
}

std::int32_t ImporterVexel::FrameAtTime(std::int64_t time) const {
  // floor(time × unitsPerSecond ÷ (kUnitsPerFrame × ticksPerSecond)), exactly:
  // the frame a host computes from the reported base. A base of 0 units per
  // second (rates under 0.01) names no later frame, and every time shows frame 0.
  const std::int32_t units = unitsPerSecond.load(std::memory_order_relaxed);
  const std::int64_t ticks = ticksPerSecond.load(std::memory_order_relaxed);
  if (units <= 0 || ticks <= 0) return ClampFrame(0);  // ticks: render by time has refused already
  const __int128 numerator = __int128(time) * units;
  const __int128 denominator = __int128(kUnitsPerFrame) * ticks;
  __int128 frame = numerator / denominator;
  if (numerator % denominator < 0) --frame;  // floor for times before 0
  // Clamped before it is narrowed: a time far past the end is the last frame.
  const __int128 last = INT64_MAX;
  return ClampFrame(frame > last ? INT64_MAX : frame < -last ? -INT64_MAX : std::int64_t(frame));
}

std::int32_t ImporterVexel::ClampFrame(std::int64_t frame) const {
  const std::int32_t count = frameCount.load(std::memory_order_relaxed);
  if (frame >= count) frame = std::int64_t(count) - 1;
  if (frame < 0) frame = 0;
  return static_cast<std::int32_t>(frame);
}

}  // namespace ImporterVexel
