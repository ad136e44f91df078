/*
 * Lays out three per-file requests byte for byte, so that the module and the host can share the
 * same memory. Each record carries the importer instance in privateData, at a different offset.
 * The dispatcher reads that slot to find the instance, and for open and describe it also fills an
 * empty slot after creating one.
 */
#pragma once
// Records of open file (39), describe file (37) and preferred frame size (45).
#include "platform/hostrecords/Packing.h"

#pragma pack(push, 1)
struct OpenRecord {
  std::uint8_t hostOwned0[12];
  // Packing keeps this pointer at byte 12; natural 8-byte alignment would move it to 16 and shift
  // the fields behind it.
  const char16_t* path;  // zero-terminated UTF-16
  std::uint8_t hostOwned20[16];
  // Null on entry makes the dispatcher create an instance. It stays null when that first open
  // fails, and is left unwritten when the open throws.
  void* privateData;
  std::uint8_t hostOwned44[4];
  std::int32_t accessMode;
  std::int32_t fileKey;
  std::uint8_t hostOwned56[8];
};

struct FileDescriptionRecord {
  std::uint8_t flag0;  // 1
  std::uint8_t flag1;  // 0
  std::int32_t frameWidth;
  std::int32_t frameHeight;
  std::uint8_t hostOwned10[2];
  std::uint16_t depth;
  std::uint32_t fileType;
  std::uint8_t flag18;  // 0
  std::uint8_t hostOwned19[3];
  std::uint8_t flag22;  // 1
  std::uint8_t hostOwned23[8];
  std::uint8_t singleFrame31;
  std::uint8_t singleFrame32;
  std::uint8_t hostOwned33;
  std::int32_t pixelAspectNum;
  std::int32_t pixelAspectDen;
  std::uint8_t hostOwned42[12];
  std::uint32_t word54;  // 0
  std::uint8_t hostOwned58[12];
  std::uint32_t word70;  // 1
  std::uint8_t hostOwned74[88];
  std::int32_t unitsPerSecond;
  std::int32_t unitsPerFrame;
  std::int32_t durationUnits;
  std::uint8_t hostOwned174[24];
  // Filled after a first describe even if the handler answered an error. Byte 198 is not a
  // multiple of 8, so go through the packed struct, not through a plain pointer to this field.
  void* privateData;
  std::uint8_t hostOwned206[8];
  std::uint8_t flag214;  // 0
  std::uint8_t hostOwned215;
};

// This request never creates an instance: a null record or an empty slot answers 5.
struct FrameSizeRecord {
  void* privateData;
  std::uint8_t hostOwned8[16];
  std::int32_t frameWidth;
  std::int32_t frameHeight;
};
#pragma pack(pop)

// The checks assume 8-byte pointers: 12 + 8 + 16 puts privateData at 36. Resizing a hostOwned gap
// stops the build here.
VXM_CHECK_OFFSET(OpenRecord, path, 12);
VXM_CHECK_OFFSET(OpenRecord, privateData, 36);
VXM_CHECK_OFFSET(OpenRecord, accessMode, 48);
VXM_CHECK_OFFSET(OpenRecord, fileKey, 52);
VXM_CHECK_SIZE(OpenRecord, 64);
VXM_CHECK_OFFSET(FileDescriptionRecord, flag1, 1);
VXM_CHECK_OFFSET(FileDescriptionRecord, frameWidth, 2);
VXM_CHECK_OFFSET(FileDescriptionRecord, frameHeight, 6);
VXM_CHECK_OFFSET(FileDescriptionRecord, depth, 12);
VXM_CHECK_OFFSET(FileDescriptionRecord, fileType, 14);
VXM_CHECK_OFFSET(FileDescriptionRecord, flag18, 18);
VXM_CHECK_OFFSET(FileDescriptionRecord, flag22, 22);
VXM_CHECK_OFFSET(FileDescriptionRecord, singleFrame31, 31);
VXM_CHECK_OFFSET(FileDescriptionRecord, singleFrame32, 32);
VXM_CHECK_OFFSET(FileDescriptionRecord, pixelAspectNum, 34);
VXM_CHECK_OFFSET(FileDescriptionRecord, pixelAspectDen, 38);
VXM_CHECK_OFFSET(FileDescriptionRecord, word54, 54);
VXM_CHECK_OFFSET(FileDescriptionRecord, word70, 70);
VXM_CHECK_OFFSET(FileDescriptionRecord, unitsPerSecond, 162);
VXM_CHECK_OFFSET(FileDescriptionRecord, unitsPerFrame, 166);
VXM_CHECK_OFFSET(FileDescriptionRecord, durationUnits, 170);
VXM_CHECK_OFFSET(FileDescriptionRecord, privateData, 198);
VXM_CHECK_OFFSET(FileDescriptionRecord, flag214, 214);
VXM_CHECK_SIZE(FileDescriptionRecord, 216);
VXM_CHECK_OFFSET(FrameSizeRecord, privateData, 0);
VXM_CHECK_OFFSET(FrameSizeRecord, frameWidth, 24);
VXM_CHECK_OFFSET(FrameSizeRecord, frameHeight, 28);
VXM_CHECK_SIZE(FrameSizeRecord, 32);
