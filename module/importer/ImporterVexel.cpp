#include "importer/ImporterVexel.h"

#include "executor/MarshalledCalls.h"
#include "importer/TimeBase.h"

namespace ImporterVexel {

ImporterVexel::ImporterVexel()
    : releasing(false),
      fileKey(0),
      fileSubKey(0),
      pixelAspectNum(1),
      pixelAspectDen(1),
      unitsPerSecond(0),
      unitsPerFrame(0),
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
  // A host that computes a frame's start from the reported base, rounded to
  // its ticks either way or stepped by truncated ticks per frame, receives
  // that frame. A base without units (rates under 0.0005) names no later
  // frame: every time shows frame 0. Clamped before it is narrowed: a time
  // far past the end is the last frame.
  return ClampFrame(FrameOfTick(time, unitsPerSecond.load(std::memory_order_relaxed),
                                unitsPerFrame.load(std::memory_order_relaxed),
                                ticksPerSecond.load(std::memory_order_relaxed)));
}

std::int32_t ImporterVexel::ClampFrame(std::int64_t frame) const {
  const std::int32_t count = frameCount.load(std::memory_order_relaxed);
  if (frame >= count) frame = std::int64_t(count) - 1;
  if (frame < 0) frame = 0;
  return static_cast<std::int32_t>(frame);
}

}  // namespace ImporterVexel
