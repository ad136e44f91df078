// Render frame by time (47), through the host's frame cache, and render into
// a host-supplied buffer (5).
#include <cstring>

#include "executor/MarshalledCalls.h"
#include "importer/ImporterVexel.h"

namespace ImporterVexel {

std::int32_t ImporterVexel::RenderByTime(RenderByTimeRecord* record) {
  try {
    // Describe file sets the divisor; until then (or when the rate left less
    // than one tick a frame) no time names a frame.
    const std::int64_t perFrame = ticksPerFrame.load(std::memory_order_relaxed);
    if (perFrame <= 0) return result::kGeneralFailure;
    // Clamped before it is narrowed: a time far past the end is the last frame.
    const std::int32_t frame = ClampFrame(record->time / perFrame);
    if (record->formatCount <= 0) return result::kUnsupported;
    if (!record->formats) return result::kGeneralFailure;
    const std::int32_t width = record->formats[0].width;
    const std::int32_t height = record->formats[0].height;
    if (width <= 0 || height <= 0) return result::kGeneralFailure;
    frameWidth.store(width, std::memory_order_relaxed);
    frameHeight.store(height, std::memory_order_relaxed);
    return DeliverThroughCache(record->frameSlot, frame, width, height);
  } catch (const IVException& e) {
    return e.Code();
  }
}

std::int32_t ImporterVexel::DeliverThroughCache(void** frameSlot, std::int32_t frame, std::int32_t width,
                                                std::int32_t height) {
  if (!frameSlot || !tpixCacheSuite || !tpixCreatorSuite || !tpixSuite) return result::kGeneralFailure;
  TPixHandle* tpixSlot = reinterpret_cast<TPixHandle*>(frameSlot);
  const FrameFormat format{width, height, kPixelFormatBGRA};
  if (tpixCacheSuite->Lookup(fileKey, fileSubKey, frame, 1, &format, tpixSlot, 0, 0) >= 0) return result::kSuccess;

  tpixCreatorSuite->CreateTPix(tpixSlot, 2, kPixelFormatBGRA, width, height, false, 0, pixelAspectNum,
                               pixelAspectDen);
  const TPixHandle tpix = *tpixSlot;
  std::uint8_t query[16] = {};
  if (tpixSuite->Query(tpix, query) < 0) return result::kGeneralFailure;
  std::int32_t rowBytes = 0;
  if (tpixSuite->GetRowBytes(tpix, &rowBytes) < 0) return result::kGeneralFailure;
  std::uint8_t* pixels = nullptr;
  const std::int32_t addressed = tpixSuite->GetPixelAddress(tpix, 2, &pixels);
  if (addressed < 0) return result::kGeneralFailure;
  MarshalRender(&playerHost, frame, pixels, rowBytes, width, height, false);
  tpixCacheSuite->Insert(fileKey, fileSubKey, tpix, frame, 0, 0);
  return addressed;
}

std::int32_t ImporterVexel::RenderIntoBuffer(RenderIntoBufferRecord* record) {
  try {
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
  } catch (const IVException& e) {
    return e.Code();
  }
}

}  // namespace ImporterVexel
