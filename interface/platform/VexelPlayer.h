#pragma once
// The player engine's C interface (VexelPlayerWrapper) as the module uses it:
// its records and every VPW_ call. A VPError of 0 is success.
#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(_WIN32)
#if defined(VPW_BUILDING)
#define VPW_API __declspec(dllexport)
#else
#define VPW_API __declspec(dllimport)
#endif
#else
#define VPW_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t VPError;

// One player: the engine's handle, then the caller's word, which the engine
// hands back to the callbacks through the record's address.
typedef struct VPP {
  void* handle;
  void* userData;
} VPP;

// The target bitmap the engine draws into: 32-bit pixels, rows top first.
typedef struct VPBitmap {
  uint64_t kind;        // 0
  int32_t origin;       // 0
  uint8_t unused12[4];
  uint8_t* pixelData;   // first byte of the top row
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel; // 32
  int32_t rowBytes;
  uint8_t topDown;      // 1
  uint8_t unused41[3];
  int32_t bitsPerComponent;  // 8
} VPBitmap;

// The camera: a linear part in 16.16 fixed point scaled by 2^quality / 20,
// and a translation in sixteenths of a pixel, divided by 2^quality.
typedef struct VPMatrix {
  int32_t a, b, c, d;
  int32_t tx, ty;
} VPMatrix;

// The host callbacks, 39 entries. The engine calls these entries with these
// signatures; the others it calls without arguments or does not call.
enum {
  kVPEntryHostReady = 0,
  kVPEntryAllocate = 1,
  kVPEntryFree = 2,
  kVPEntryScreenSize = 3,
  kVPEntryForwardA = 9,
  kVPEntryForwardB = 10,
  kVPEntryClearThird = 21,
  kVPEntryClearSecond = 24,
  kVPEntryCount = 39
};
typedef void (*VPCallback)(void);
typedef bool (*VPHostReadyFunc)(void);
typedef void* (*VPAllocateFunc)(int32_t size);
typedef int32_t (*VPFreeFunc)(void* address);
typedef int32_t (*VPScreenSizeFunc)(VPP* player, int32_t* width, int32_t* height);
typedef intptr_t (*VPForwardFunc)(VPP* player, intptr_t first, intptr_t second);
typedef void (*VPClearThirdFunc)(void* first, void* second, uint64_t* cleared);
typedef int32_t (*VPClearSecondFunc)(void* first, uint64_t* cleared);

typedef struct _VPApplicationFuncs {
  VPCallback entries[kVPEntryCount];
} _VPApplicationFuncs;

VPW_API VPError VPW_Initialize(void);
VPW_API void VPW_Shutdown(void);
VPW_API VPError VPW_NewWithCallbacks(VPP* player, const _VPApplicationFuncs* callbacks);
VPW_API VPError VPW_SetTransparentBackground(VPP* player, bool transparent);
VPW_API VPError VPW_SetQuality(VPP* player, int32_t quality);
VPW_API int32_t VPW_GetQuality(VPP* player);
VPW_API VPError VPW_LoadMovie(VPP* player, int32_t flags, const char* path, bool wait);
VPW_API VPError VPW_StopPlay(VPP* player);
VPW_API VPError VPW_Suspend(VPP* player);
VPW_API VPError VPW_GetMovieBounds(VPP* player, int32_t* width, int32_t* height);
VPW_API VPError VPW_SetBitmap(VPP* player, const VPBitmap* bitmap);
VPW_API VPError VPW_FreeBuffer(VPP* player);
VPW_API int32_t VPW_TotalFrames(VPP* player);
VPW_API double VPW_GetFrameRate(VPP* player);
VPW_API int32_t VPW_CurrentFrame(VPP* player);
VPW_API VPError VPW_GotoFrame(VPP* player, int32_t frame);
VPW_API VPError VPW_SetCamera(VPP* player, const VPMatrix* camera);
VPW_API VPError VPW_DrawScreen(VPP* player, int32_t top, int32_t left, int32_t bottom, int32_t right);
VPW_API VPError VPW_Destroy(VPP* player);

#ifdef __cplusplus
}

static_assert(sizeof(VPP) == 16, "VPP is two words");
static_assert(sizeof(VPBitmap) == 48, "VPBitmap is 48 bytes");
static_assert(offsetof(VPBitmap, origin) == 8, "VPBitmap layout");
static_assert(offsetof(VPBitmap, pixelData) == 16, "VPBitmap layout");
static_assert(offsetof(VPBitmap, width) == 24, "VPBitmap layout");
static_assert(offsetof(VPBitmap, height) == 28, "VPBitmap layout");
static_assert(offsetof(VPBitmap, bitsPerPixel) == 32, "VPBitmap layout");
static_assert(offsetof(VPBitmap, rowBytes) == 36, "VPBitmap layout");
static_assert(offsetof(VPBitmap, topDown) == 40, "VPBitmap layout");
static_assert(offsetof(VPBitmap, bitsPerComponent) == 44, "VPBitmap layout");
static_assert(sizeof(VPMatrix) == 24, "VPMatrix is six 32-bit words");
static_assert(sizeof(_VPApplicationFuncs) == 312, "39 entries of 8 bytes");
#endif
