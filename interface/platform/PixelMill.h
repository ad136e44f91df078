#pragma once
// The image-conversion library's C interface (PixelMill) as the module uses it.
#include <stdint.h>

#if defined(_WIN32)
#if defined(PM_BUILDING)
#define PM_API __declspec(dllexport)
#else
#define PM_API __declspec(dllimport)
#endif
#else
#define PM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kPMBytesPerPixel32 = 4,      // 32-bit pixels of four 8-bit components
  kPMComponentBits8 = 8,       // source components of 8 bits
  kPMFilterBox = 4,            // flags: box filter down, bilinear up
  kPMSourceBottomUp = 0x1000,  // flags: the source is stored bottom row first
};

// Sets the width × height area at `pixels` (rows `rowBytes` apart) to
// transparent black. Answers 0, or non-zero (touching nothing) for bad input.
PM_API int32_t PM_FillWithTransparentBlack(uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height,
                                           int32_t bytesPerPixel);

// Scales the source picture to the destination's size. A negative source row
// bytes reads rows upward from `source`. Answers 0, or non-zero (touching
// nothing) for bad input.
PM_API int32_t PM_ScaleConvert(const uint8_t* source, int32_t sourceRowBytes, int32_t sourceWidth,
                               int32_t sourceHeight, int32_t sourceComponentBits, int32_t sourceOptions,
                               uint8_t* dest, int32_t destRowBytes, int32_t destWidth, int32_t destHeight,
                               int32_t flags, int32_t reserved, int32_t destBytesPerPixel);

#ifdef __cplusplus
}
#endif
