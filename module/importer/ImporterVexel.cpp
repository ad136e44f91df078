#include "importer/ImporterVexel.h"

#include "executor/MarshalledCalls.h"

namespace ImporterVexel {

ImporterVexel::ImporterVexel()
    : releasing(false),
      fileKey(0),
      fileSubKey(0),
      pixelAspectNum(1),
      pixelAspectDen(1),
      ticksPerFrame(0),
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

std::int32_t ImporterVexel::ClampFrame(std::int64_t frame) const {
  const std::int32_t count = frameCount.load(std::memory_order_relaxed);
  if (frame >= count) frame = std::int64_t(count) - 1;
  if (frame < 0) frame = 0;
  return static_cast<std::int32_t>(frame);
}

}  // namespace ImporterVexel
