/*
 * Carries the answers about file formats and pixel formats, both asked for by an index that
 * travels outside the record.
 */
#pragma once
// Records of describe format (selector 14) and describe pixel format (27).
#include "platform/hostrecords/Packing.h"

#pragma pack(push, 1)
struct FormatRecord {
  std::uint32_t fileType;
  std::uint32_t flags;
  std::uint8_t hostOwned8[4];
  char longName[256];
  char shortName[32];
  std::uint8_t extensionList[256];
};

// The dispatcher only tests privateData for null here, then passes the handler the address of
// pixelFormat alone.
struct PixelFormatRecord {
  void* privateData;
  std::uint32_t pixelFormat;
  std::uint8_t hostOwned12[4];
};
#pragma pack(pop)

VXM_CHECK_OFFSET(FormatRecord, fileType, 0);
VXM_CHECK_OFFSET(FormatRecord, flags, 4);
VXM_CHECK_OFFSET(FormatRecord, longName, 12);
VXM_CHECK_OFFSET(FormatRecord, shortName, 268);
// 12 + 256 + 32 gives 300.
VXM_CHECK_OFFSET(FormatRecord, extensionList, 300);
VXM_CHECK_SIZE(FormatRecord, 556);
VXM_CHECK_OFFSET(PixelFormatRecord, privateData, 0);
VXM_CHECK_OFFSET(PixelFormatRecord, pixelFormat, 8);
VXM_CHECK_SIZE(PixelFormatRecord, 16);
