#pragma once
// The target bitmap's geometry: 32-bit pixels, rows starting at multiples of
// 64 bytes.
#include <cstdint>
#include <limits>

#include "platform/VexelPlayer.h"

namespace ImporterVexel {

// Bytes from one row to the next for `width` pixels: width × 4 rounded up to
// a multiple of 64.
inline std::int64_t RowBytesFor(std::int32_t width) { return (std::int64_t(width) * 4 + 63) & ~std::int64_t(63); }

// The buffer size of a width × height bitmap, or -1 when it cannot be
// addressed with the engine's signed 32-bit row bytes and row offsets.
inline std::int64_t BufferBytesFor(std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0) return -1;
  const std::int64_t bytes = RowBytesFor(width) * std::int64_t(height);
  return bytes > std::numeric_limits<std::int32_t>::max() ? -1 : bytes;
}

// The engine's descriptor of a width × height bitmap at `pixels`, rows top
// first and RowBytesFor(width) apart.
inline VPBitmap BitmapDescriptor(std::uint8_t* pixels, std::int32_t width, std::int32_t height) {
  VPBitmap bitmap{};
  bitmap.kind = 0;
  bitmap.origin = 0;
  bitmap.pixelData = pixels;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.bitsPerPixel = 32;
  bitmap.rowBytes = static_cast<std::int32_t>(RowBytesFor(width));
  bitmap.topDown = 1;
  bitmap.bitsPerComponent = 8;
  return bitmap;
}

}  // namespace ImporterVexel
