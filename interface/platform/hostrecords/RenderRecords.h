#pragma once
// Records of render frame by time (47) and render into a host buffer (5).
#include "platform/hostrecords/Packing.h"

#pragma pack(push, 1)
// The first two fields of each entry of the host's accepted frame formats.
struct HostFrameFormat {
  std::int32_t width;
  std::int32_t height;
};

struct RenderByTimeRecord {
  void* privateData;
  std::uint8_t hostOwned8[4];
  std::int64_t time;
  const HostFrameFormat* formats;
  std::int32_t formatCount;
  std::uint8_t hostOwned32[4];
  void** frameSlot;  // the host's frame-buffer variable
};

struct RenderIntoBufferRecord {
  std::uint8_t hostOwned0[4];
  std::int32_t destWidth;
  std::int32_t destHeight;
  std::uint8_t hostOwned12[32];
  std::int32_t destRowBytes;
  std::uint8_t* destPixels;
  std::uint8_t hostOwned56[20];
  std::int32_t unitsPerFrame;
  std::uint8_t hostOwned80[8];
  std::int32_t position;
  void* privateData;
  std::uint8_t hostOwned100[24];
  std::int32_t useTransform;
  float transform[3][3];
  std::int32_t destRect[4];  // left, top, right, bottom
};
#pragma pack(pop)

// The key of a cache lookup: the frame size and pixel format, without gaps.
struct FrameFormat {
  std::int32_t width;
  std::int32_t height;
  std::uint32_t pixelFormat;
};
static_assert(sizeof(FrameFormat) == 12);

VXM_CHECK_SIZE(HostFrameFormat, 8);
VXM_CHECK_OFFSET(RenderByTimeRecord, privateData, 0);
VXM_CHECK_OFFSET(RenderByTimeRecord, time, 12);
VXM_CHECK_OFFSET(RenderByTimeRecord, formats, 20);
VXM_CHECK_OFFSET(RenderByTimeRecord, formatCount, 28);
VXM_CHECK_OFFSET(RenderByTimeRecord, frameSlot, 36);
VXM_CHECK_SIZE(RenderByTimeRecord, 44);
VXM_CHECK_OFFSET(RenderIntoBufferRecord, destWidth, 4);
VXM_CHECK_OFFSET(RenderIntoBufferRecord, destHeight, 8);
VXM_CHECK_OFFSET(RenderIntoBufferRecord, destRowBytes, 44);
VXM_CHECK_OFFSET(RenderIntoBufferRecord, destPixels, 48);
VXM_CHECK_OFFSET(RenderIntoBufferRecord, unitsPerFrame, 76);
VXM_CHECK_OFFSET(RenderIntoBufferRecord, position, 88);
VXM_CHECK_OFFSET(RenderIntoBufferRecord, privateData, 92);
VXM_CHECK_OFFSET(RenderIntoBufferRecord, useTransform, 124);
VXM_CHECK_OFFSET(RenderIntoBufferRecord, transform, 128);
VXM_CHECK_OFFSET(RenderIntoBufferRecord, destRect, 164);
VXM_CHECK_SIZE(RenderIntoBufferRecord, 180);
