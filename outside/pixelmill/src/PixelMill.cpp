// PixelMill on libyuv. Pixels are 32-bit BGRA with premultiplied alpha; the
// library moves and filters the four components alike, so premultiplied
// pixels stay premultiplied.
#include "platform/PixelMill.h"

#include <libyuv/scale_argb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::int32_t kBadArgument = 1;
constexpr std::int32_t kUnsupported = 2;

// The magnitude of rowBytes counts, so bottom-up rows pass too. Widening before the multiplication
// keeps a large width from overflowing; a width of 100 needs at least 400 bytes.
bool ValidArea(const void* pixels, std::int64_t rowBytes, std::int32_t width, std::int32_t height) {
  return pixels && width > 0 && height > 0 && std::llabs(rowBytes) >= std::int64_t(width) * 4;
}

libyuv::FilterMode FilterOf(std::int32_t flags) {
  // Only the low four bits choose the filter, and 3 to 15 all mean box.
  switch (flags & 0xF) {
    case 0: return libyuv::kFilterNone;
    case 1: return libyuv::kFilterLinear;
    case 2: return libyuv::kFilterBilinear;
    default: return libyuv::kFilterBox;
  }
}

}  // namespace

extern "C" std::int32_t PM_FillWithTransparentBlack(std::uint8_t* pixels, std::int32_t rowBytes, std::int32_t width,
                                                    std::int32_t height, std::int32_t bytesPerPixel) {
  // An empty area succeeds before any other check, even with null pixels.
  if (width == 0 || height == 0) return 0;
  if (bytesPerPixel != kPMBytesPerPixel32 || rowBytes < 0 || !ValidArea(pixels, rowBytes, width, height)) {
    return kBadArgument;
  }
  const std::size_t rowLength = std::size_t(width) * 4;
  // Rows without padding form one block. Otherwise each row is cleared separately, which leaves
  // the padding bytes untouched.
  if (std::size_t(rowBytes) == rowLength) {
    std::memset(pixels, 0, rowLength * std::size_t(height));
    return 0;
  }
  for (std::int32_t y = 0; y < height; ++y) std::memset(pixels + std::size_t(y) * std::size_t(rowBytes), 0, rowLength);
  return 0;
}

extern "C" std::int32_t PM_ScaleConvert(const std::uint8_t* source, std::int32_t sourceRowBytes,
                                        std::int32_t sourceWidth, std::int32_t sourceHeight,
                                        std::int32_t sourceComponentBits, std::int32_t sourceOptions,
                                        std::uint8_t* dest, std::int32_t destRowBytes, std::int32_t destWidth,
                                        std::int32_t destHeight, std::int32_t flags, std::int32_t reserved,
                                        std::int32_t destBytesPerPixel) {
  // Unknown flag bits are refused along with other formats, so a caller never has an option
  // silently ignored.
  if (sourceComponentBits != kPMComponentBits8 || sourceOptions != 0 || reserved != 0 ||
      destBytesPerPixel != kPMBytesPerPixel32 || (flags & ~(0xF | kPMSourceBottomUp)) != 0) {
    return kUnsupported;
  }
  // Unlike in the fill, a zero width or height is an error here. Only the source may have negative
  // row bytes.
  if (!ValidArea(source, sourceRowBytes, sourceWidth, sourceHeight) || destRowBytes < 0 ||
      !ValidArea(dest, destRowBytes, destWidth, destHeight)) {
    return kBadArgument;
  }
  // The flag only states what the negative row bytes already say.
  if ((flags & kPMSourceBottomUp) && sourceRowBytes > 0) return kBadArgument;

  // libyuv reads a bottom-up picture from its lowest row with a negative height.
  const std::uint8_t* top = source;
  std::int32_t stride = sourceRowBytes;
  std::int32_t height = sourceHeight;
  if (sourceRowBytes < 0) {
    // The caller's pointer is at the top row, which has the highest address. With 3 rows of -400
    // bytes, top becomes source - 800, stride 400 and height -3.
    top = source + std::int64_t(sourceHeight - 1) * sourceRowBytes;
    stride = -sourceRowBytes;
    height = -sourceHeight;
  }
  // Equal sizes need no filtering, so the rows are copied and the filter bits have no effect.
  if (sourceWidth == destWidth && sourceHeight == destHeight) {
    const std::size_t rowLength = std::size_t(destWidth) * 4;
    if (sourceRowBytes == destRowBytes && std::size_t(destRowBytes) == rowLength) {
      std::memcpy(dest, source, rowLength * std::size_t(destHeight));  // one block: no padding, same order
      return 0;
    }
    for (std::int32_t y = 0; y < destHeight; ++y) {
      // Signed 64-bit offsets let the source step backwards through memory while dest steps
      // forwards, so a bottom-up picture arrives top-down.
      std::memcpy(dest + std::int64_t(y) * destRowBytes, source + std::int64_t(y) * sourceRowBytes, rowLength);
    }
    return 0;
  }
  // Any non-zero answer from the scaler is reported as kBadArgument.
  return libyuv::ARGBScale(top, stride, sourceWidth, height, dest, destRowBytes, destWidth, destHeight,
                           FilterOf(flags)) == 0
             ? 0
             : kBadArgument;
}
