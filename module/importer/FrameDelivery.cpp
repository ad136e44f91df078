// Render frame by time (47), through the host's frame cache, and render into
// a host-supplied buffer (5).
#include <cstring>

#include "executor/MarshalledCalls.h"
#include "importer/ErrorTranslation.h"
#include "importer/ImporterVexel.h"

namespace ImporterVexel {

std::int32_t ImporterVexel::RenderByTime(RenderByTimeRecord* record) {
  return AnswerOf([&]() -> std::int32_t {
    if (!record) return result::kGeneralFailure;
    // Describe file sets the time base; until then no time names a frame.
    if (ticksPerSecond.load(std::memory_order_relaxed) <= 0) return result::kGeneralFailure;
    const std::int32_t frame = FrameAtTime(record->time);
    if (record->formatCount <= 0) return result::kUnsupported;
    if (!record->formats) return result::kGeneralFailure;
    const std::int32_t width = record->formats[0].width;
    const std::int32_t height = record->formats[0].height;
    if (width <= 0 || height <= 0) return result::kGeneralFailure;
    frameWidth.store(width, std::memory_order_relaxed);
    frameHeight.store(height, std::memory_order_relaxed);
    return DeliverThroughCache(record->frameSlot, frame, width, height);
  });
}

std::int32_t ImporterVexel::DeliverThroughCache(void** frameSlot, std::int32_t frame, std::int32_t width,
                                                std::int32_t height) {
  const TPixCacheSuite* cache = tpixCacheSuite;
  const TPixCreatorSuite* creator = tpixCreatorSuite;
  const TPixSuite* tpixes = tpixSuite;
  if (!frameSlot || !cache || !creator || !tpixes) return result::kGeneralFailure;
  // One request keeps the keys it started with, also across a reopen.
  const std::int32_t key = fileKey;
  const std::int32_t subKey = fileSubKey;
  TPixHandle* tpixSlot = reinterpret_cast<TPixHandle*>(frameSlot);
  const FrameFormat format{width, height, kPixelFormatBGRA};
  if (cache->Lookup(key, subKey, frame, 1, &format, tpixSlot, 0, 0) >= 0) return result::kSuccess;

  creator->CreateTPix(tpixSlot, 2, kPixelFormatBGRA, width, height, false, 0, pixelAspectNum, pixelAspectDen);
  const TPixHandle tpix = *tpixSlot;
  std::uint8_t query[16] = {};
  if (tpixes->Query(tpix, query) < 0) return result::kGeneralFailure;
  std::int32_t rowBytes = 0;
  if (tpixes->GetRowBytes(tpix, &rowBytes) < 0) return result::kGeneralFailure;
  std::uint8_t* pixels = nullptr;
  const std::int32_t addressed = tpixes->GetPixelAddress(tpix, 2, &pixels);
  if (addressed < 0) return result::kGeneralFailure;
  MarshalRender(&playerHost, frame, pixels, rowBytes, width, height, false);
  cache->Insert(key, subKey, tpix, frame, 0, 0);
  return addressed;
}

std::int32_t ImporterVexel::RenderIntoBuffer(RenderIntoBufferRecord* record) {
  return AnswerOf([&]() -> std::int32_t {
    // Without a movie there is nothing to draw; the buffer stays as it was.
    if (!record || !movieLoaded) return result::kGeneralFailure;
    // 64-bit arithmetic: INT32_MIN / -1 does not fit in 32 bits.
    const std::int64_t quotient =
        record->unitsPerFrame != 0 ? std::int64_t(record->position) / std::int64_t(record->unitsPerFrame) : 0;
    const std::int32_t frame = ClampFrame(quotient);
    if (!record->destPixels) return result::kGeneralFailure;
    if (record->useTransform == 0) {
      if (record->destWidth <= 0 || record->destHeight <= 0 ||
          std::int64_t(record->destRowBytes) < std::int64_t(record->destWidth) * 4) {
        return result::kGeneralFailure;  // nothing could be drawn there
      }
      MarshalRender(&playerHost, frame, record->destPixels, record->destRowBytes, record->destWidth,
                    record->destHeight, false);
      return result::kSuccess;
    }
    RECT rect;
    std::memcpy(&rect, record->destRect, sizeof rect);
    if (std::int64_t(record->destRowBytes) < (std::int64_t(rect.right) - rect.left) * 4) {
      return result::kGeneralFailure;
    }
    // The player host reads the nine floats from the record while it renders.
    const auto* transform = reinterpret_cast<const float(*)[3]>(reinterpret_cast<const std::uint8_t*>(record) +
                                                                offsetof(RenderIntoBufferRecord, transform));
    MarshalRenderWithTransform(&playerHost, frame, record->destPixels, record->destRowBytes, transform, rect);
    return result::kSuccess;
  });
}

}  // namespace ImporterVexel
