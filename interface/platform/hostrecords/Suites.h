/*
 * Describes the host functions for creating, reading and caching frame buffers and for the clock's
 * tick rate. A name and version passed to AcquireSuite yield an untyped table address, so the
 * struct it is cast to must belong to that same pair.
 */
#pragma once
// Function tables of the host suites the importer acquires, entries in table
// order, with their names and versions.
#include "platform/hostrecords/RenderRecords.h"

// Left incomplete, so the module can hold and pass handles but reaches pixels and row bytes only
// through TPixSuite.
struct TPix;  // the host's frame buffer
using TPixHandle = TPix*;

inline constexpr const char* kTPixCreatorSuiteName = "Tessaro TPix Creator 2 Suite";
inline constexpr std::int32_t kTPixCreatorSuiteVersion = 3;
inline constexpr const char* kTPixSuiteName = "Tessaro TPix Suite";
inline constexpr std::int32_t kTPixSuiteVersion = 1;
inline constexpr const char* kTPixCacheSuiteName = "Tessaro TPix Cache Suite";
inline constexpr std::int32_t kTPixCacheSuiteVersion = 5;
inline constexpr const char* kTimeSuiteName = "Tessaro Time Suite";
inline constexpr std::int32_t kTimeSuiteVersion = 1;

struct TPixCreatorSuite {
  std::int32_t (*CreateTPix)(TPixHandle* out, std::int32_t kind, std::uint32_t pixelFormat, std::int32_t width,
                             std::int32_t height, bool cleared, std::int32_t fieldOrder, std::int32_t aspectNum,
                             std::int32_t aspectDen);
};

// Entries are found by position, 8 bytes each, which puts GetRowBytes at byte 24. Keep Query in
// place even if nothing calls it, or GetRowBytes would move to 16.
struct TPixSuite {
  std::int32_t (*Dispose)(TPixHandle tpix);
  std::int32_t (*GetPixelAddress)(TPixHandle tpix, std::int32_t plane, std::uint8_t** pixels);
  std::int32_t (*Query)(TPixHandle tpix, void* record16);
  std::int32_t (*GetRowBytes)(TPixHandle tpix, std::int32_t* rowBytes);
};

struct TPixCacheSuite {
  std::int32_t (*Insert)(std::int32_t fileKey, std::int32_t subKey, TPixHandle tpix, std::int32_t frame,
                         std::int64_t reserved64, std::int32_t reserved32);
  std::int32_t (*Lookup)(std::int32_t fileKey, std::int32_t subKey, std::int32_t frame, std::int32_t count,
                         const FrameFormat* format, TPixHandle* out, std::int64_t reserved64, std::int32_t reserved32);
};

struct TimeSuite {
  std::int32_t (*GetTicksPerSecond)(std::int64_t* ticksPerSecond);
};

// These catch an added or removed entry, but not two entries that swapped places.
VXM_CHECK_SIZE(TPixCreatorSuite, 8);
VXM_CHECK_SIZE(TPixSuite, 32);
VXM_CHECK_SIZE(TPixCacheSuite, 16);
VXM_CHECK_SIZE(TimeSuite, 8);
