/*
 * Drives an importer module through its one entry point: a request becomes a selector with two
 * untyped parameters, and ImporterHost::Call adds the host's parameter block. HostFile holds the
 * module's instance pointer for one movie and sends it along with later requests. Open obtains
 * that instance, Describe then fills the clip facts, and Close ends it. ClipInfo turns frame
 * numbers into host times and back in 128-bit integers, without floating-point error.
 */
#include "host/ImporterHost.h"

#include <cstdint>
#include <cstring>

#include "marrow/utility/UTFConversion.h"

namespace host {

ImporterHost::ImporterHost(const std::string& modulePath, HostSuites& hostSuites)
    : library(modulePath), suites(hostSuites) {}

// The body runs before the library member is destroyed, so the shutdown still reaches loaded code.
ImporterHost::~ImporterHost() {
  if (initialized) Shutdown();
}

// The flag follows the selector sent, not the answer, so a raw Call with these selectors counts
// too. After a refused initialise the destructor still sends a shutdown.
std::int32_t ImporterHost::Call(std::int32_t selector, void* param1, void* param2) {
  if (selector == selector::kInitialize) initialized = true;
  if (selector == selector::kShutdown) initialized = false;
  return library.Call(selector, suites.StdParms(), param1, param2);
}

// A null record is replaced by a zeroed local one, so the module gets a record either way.
std::int32_t ImporterHost::Initialize(InitRecord* record) {
  InitRecord local{};
  return Call(selector::kInitialize, record ? record : &local, nullptr);
}

std::int32_t ImporterHost::Shutdown() { return Call(selector::kShutdown, nullptr, nullptr); }

// The index itself travels in the pointer-sized parameter; it is not an address.
std::int32_t ImporterHost::DescribeFormat(std::int32_t index, FormatRecord& record) {
  return Call(selector::kDescribeFormat, reinterpret_cast<void*>(static_cast<std::intptr_t>(index)), &record);
}

// Reads the library by its path, not through the entry point. No result becomes an empty list.
std::vector<Kiln::LibraryResource> ImporterHost::Resources() const {
  auto resources = Kiln::ReadLibraryResources(library.Path());
  return resources ? *resources : std::vector<Kiln::LibraryResource>();
}

HostFile::HostFile(ImporterHost& importerHost, const std::string& utf8Path, std::int32_t key)
    : host(importerHost), path(marrow::utility::UTF8to16(marrow::AsUTF8(utf8Path))), fileKey(key) {}

// Close nulls the instance, so an explicit Close is not repeated here. The host must outlive the
// file.
HostFile::~HostFile() {
  if (instance) Close();
}

// A second Open hands the module the current instance; after Close that is null. A new instance is
// adopted whatever the code, so one left by a failed open still gets closed.
std::int32_t HostFile::Open(std::int32_t accessMode) {
  OpenRecord record{};
  record.path = path.c_str();
  record.privateData = instance;
  record.accessMode = accessMode;
  record.fileKey = fileKey;
  const std::int32_t code = host.Call(selector::kOpenFile, &fileHandle, &record);
  // Only a new instance changes it: a reopen may run beside the file's renders.
  if (record.privateData != instance) instance = record.privateData;
  return code;
}

// A failed describe leaves the former clip facts in place, but the caller's copy is written even
// then.
std::int32_t HostFile::Describe(FileDescriptionRecord* out) {
  FileDescriptionRecord record{};
  record.privateData = instance;
  const std::int32_t code = host.Call(selector::kDescribeFile, nullptr, &record);
  if (record.privateData != instance) instance = record.privateData;  // only a new instance changes it
  if (code == 0) {
    clip.width = record.frameWidth;
    clip.height = record.frameHeight;
    clip.unitsPerSecond = record.unitsPerSecond;
    clip.unitsPerFrame = record.unitsPerFrame;
    clip.durationUnits = record.durationUnits;
    clip.singleFrame = record.singleFrame31 != 0;
  }
  if (out) *out = record;
  return code;
}

std::int32_t HostFile::PreferredFrameSize(std::int32_t& width, std::int32_t& height) {
  FrameSizeRecord record{};
  record.privateData = instance;
  const std::int32_t code = host.Call(selector::kPreferredFrameSize, &record, nullptr);
  width = record.frameWidth;
  height = record.frameHeight;
  return code;
}

std::int32_t HostFile::PixelFormat(std::int32_t index, std::uint32_t& pixelFormat) {
  PixelFormatRecord record{};
  record.privateData = instance;
  const std::int32_t code =
      host.Call(selector::kDescribePixelFormat, reinterpret_cast<void*>(static_cast<std::intptr_t>(index)), &record);
  pixelFormat = record.pixelFormat;
  return code;
}

// The format list and the slot live on this stack frame, so they are valid only during the call.
// The frame is null if the module leaves the slot unwritten.
std::int32_t HostFile::RenderByTime(std::int64_t time, std::int32_t width, std::int32_t height, TPixHandle& frame) {
  const HostFrameFormat formats[1] = {{width, height}};
  void* slot = nullptr;
  RenderByTimeRecord record{};
  record.privateData = instance;
  record.time = time;
  record.formats = formats;
  record.formatCount = 1;
  record.frameSlot = &slot;
  const std::int32_t code = host.Call(selector::kRenderByTime, nullptr, &record);
  frame = static_cast<TPixHandle>(slot);
  return code;
}

RenderIntoBufferRecord HostFile::IntoBufferRecord(std::int32_t position, std::int32_t unitsPerFrame,
                                                 std::uint8_t* dest, std::int32_t rowBytes) const {
  RenderIntoBufferRecord record{};
  record.destRowBytes = rowBytes;
  record.destPixels = dest;
  record.unitsPerFrame = unitsPerFrame;
  record.position = position;
  record.privateData = instance;
  return record;
}

std::int32_t HostFile::RenderIntoBuffer(std::int32_t position, std::int32_t unitsPerFrame, std::uint8_t* dest,
                                        std::int32_t rowBytes, std::int32_t width, std::int32_t height) {
  RenderIntoBufferRecord record = IntoBufferRecord(position, unitsPerFrame, dest, rowBytes);
  record.destWidth = width;
  record.destHeight = height;
  record.useTransform = 0;
  return host.Call(selector::kRenderIntoBuffer, nullptr, &record);
}

std::int32_t HostFile::RenderIntoBufferTransformed(std::int32_t position, std::int32_t unitsPerFrame,
                                                   std::uint8_t* dest, std::int32_t rowBytes,
                                                   const float (&transform)[3][3], const std::int32_t (&rect)[4]) {
  RenderIntoBufferRecord record = IntoBufferRecord(position, unitsPerFrame, dest, rowBytes);
  record.destWidth = -1;  // the rectangle decides the size
  record.destHeight = -1;
  record.useTransform = 1;
  std::memcpy(record.transform, transform, sizeof record.transform);
  std::memcpy(record.destRect, rect, sizeof record.destRect);
  return host.Call(selector::kRenderIntoBuffer, nullptr, &record);
}

// Keeps the instance, unlike Close, so the destructor still sends a close.
std::int32_t HostFile::Release() { return host.Call(selector::kReleaseFile, nullptr, instance); }

std::int32_t HostFile::Close() {
  const std::int32_t code = host.Call(selector::kCloseFile, nullptr, instance);
  instance = nullptr;  // the module deletes the instance whatever close answers
  return code;
}

// Gives the first whole tick not before the frame's start. With 30000 units per second, 1001 per
// frame and 1000 ticks per second, frame 1 starts at 33.37 ticks: quotient 33, remainder above 0,
// result 34. Tick 33 would still show frame 0.
std::int64_t ClipInfo::TimeOfFrame(std::int32_t frame, std::int64_t ticksPerSecond) const {
  if (unitsPerSecond <= 0 || unitsPerFrame <= 0 || ticksPerSecond <= 0) return 0;
  const __int128 numerator = __int128(frame) * unitsPerFrame * ticksPerSecond;
  const __int128 quotient = numerator / unitsPerSecond;
  // Division truncates towards zero, which is already the ceiling for negative values: frame -1 at
  // those rates stays at -33.
  const __int128 ceiling = quotient + ((numerator % unitsPerSecond) > 0 ? 1 : 0);
  if (ceiling > INT64_MAX) return INT64_MAX;
  if (ceiling < INT64_MIN) return INT64_MIN;
  return std::int64_t(ceiling);
}

std::int32_t ClipInfo::FrameAtTime(std::int64_t time, std::int64_t ticksPerSecond) const {
  if (unitsPerSecond <= 0 || unitsPerFrame <= 0 || ticksPerSecond <= 0) return 0;
  // A thousandth of a frame added before the floor, exactly in 128 bits.
  const __int128 perFrame = __int128(unitsPerFrame) * ticksPerSecond;
  // Lets a start time that was rounded down still find its frame. At 24 units per second, 1 per
  // frame and 1000000 ticks, frame 1 starts at 41666.67; time 41666 gives 1000984000 / 1000000000
  // = 1, where a plain floor gives 0.
  const __int128 numerator = __int128(1000) * time * unitsPerSecond + perFrame;
  const __int128 denominator = 1000 * perFrame;
  __int128 frame = numerator / denominator;
  if (numerator % denominator < 0) --frame;  // floor for times before 0
  if (frame > INT32_MAX) return INT32_MAX;
  if (frame < INT32_MIN) return INT32_MIN;
  return std::int32_t(frame);
}

}  // namespace host
