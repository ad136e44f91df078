#pragma once
// A host's view of an importer module: loads it, initialises it, and drives
// files through their selectors with records laid out as the host lays them.
#include <cstdint>
#include <string>
#include <vector>

#include "host/HostSuites.h"
#include "host/ModuleLibrary.h"
#include "kiln/LibraryResources.h"
#include "platform/hostrecords/FileRecords.h"
#include "platform/hostrecords/FormatRecords.h"
#include "platform/hostrecords/InitRecord.h"
#include "platform/hostrecords/RenderRecords.h"

namespace host {

// Selector numbers of the importer interface.
namespace selector {
inline constexpr std::int32_t kInitialize = 0, kShutdown = 1, kRenderIntoBuffer = 5, kReleaseFile = 8,
                              kCloseFile = 9, kDescribeFormat = 14, kDescribePixelFormat = 27, kDescribeFile = 37,
                              kOpenFile = 39, kPreferredFrameSize = 45, kRenderByTime = 47;
}

class ImporterHost {
 public:
  ImporterHost(const std::string& modulePath, HostSuites& suites);
  // Shuts the module down if it was initialised and not shut down since: its
  // worker must not outlive the unloaded library.
  ~ImporterHost();
  ImporterHost(const ImporterHost&) = delete;
  ImporterHost& operator=(const ImporterHost&) = delete;

  std::int32_t Call(std::int32_t selector, void* param1, void* param2);
  std::int32_t Initialize(InitRecord* record = nullptr);
  std::int32_t Shutdown();
  std::int32_t DescribeFormat(std::int32_t index, FormatRecord& record);
  // The module's resources, read from its library file.
  std::vector<Kiln::LibraryResource> Resources() const;

  HostSuites& Suites() { return suites; }
  const std::string& ModulePath() const { return library.Path(); }

 private:
  ModuleLibrary library;
  HostSuites& suites;
  // Initialise was sent (whatever it answered) and shut down not since.
  bool initialized = false;
};

// The clip a describe-file request reported.
struct ClipInfo {
  std::int32_t width = 0, height = 0;
  std::int32_t unitsPerSecond = 0, unitsPerFrame = 0, durationUnits = 0;
  bool singleFrame = false;
  std::int32_t FrameCount() const { return unitsPerFrame > 0 ? durationUnits / unitsPerFrame : 0; }
  double FrameRate() const { return unitsPerFrame > 0 ? double(unitsPerSecond) / unitsPerFrame : 0; }
  // The first host tick of `frame` by the reported time base, in exact integer
  // arithmetic: ceil(frame × unitsPerFrame × ticksPerSecond ÷ unitsPerSecond).
  // 0 where the base is not usable (no units per second or per frame).
  std::int64_t TimeOfFrame(std::int32_t frame, std::int64_t ticksPerSecond) const;
  // The frame the reported base shows at host tick `time`, as the module finds
  // it: floor(time × unitsPerSecond ÷ (unitsPerFrame × ticksPerSecond) + 1/1000),
  // so a time up to a thousandth of a frame before a frame's start names that
  // frame; 0 where the base is not usable.
  std::int32_t FrameAtTime(std::int64_t time, std::int64_t ticksPerSecond) const;
};

// One movie file as the host holds it: the importer instance lives in the
// records' private-data slots between requests.
class HostFile {
 public:
  HostFile(ImporterHost& host, const std::string& utf8Path, std::int32_t fileKey);
  ~HostFile();  // closes the file if the module still holds an instance
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  std::int32_t Open(std::int32_t accessMode = 0);
  std::int32_t Describe(FileDescriptionRecord* out = nullptr);
  std::int32_t PreferredFrameSize(std::int32_t& width, std::int32_t& height);
  std::int32_t PixelFormat(std::int32_t index, std::uint32_t& pixelFormat);
  // Selector 47; on success `frame` holds a frame buffer the caller releases.
  std::int32_t RenderByTime(std::int64_t time, std::int32_t width, std::int32_t height, TPixHandle& frame);
  // Selector 5, plain: `dest` is `height` rows of `rowBytes`.
  std::int32_t RenderIntoBuffer(std::int32_t position, std::int32_t unitsPerFrame, std::uint8_t* dest,
                                std::int32_t rowBytes, std::int32_t width, std::int32_t height);
  // Selector 5 through a transform into the rectangle (left, top, right, bottom).
  std::int32_t RenderIntoBufferTransformed(std::int32_t position, std::int32_t unitsPerFrame, std::uint8_t* dest,
                                           std::int32_t rowBytes, const float (&transform)[3][3],
                                           const std::int32_t (&rect)[4]);
  std::int32_t Release();
  std::int32_t Close();

  void* Instance() const { return instance; }
  void SetInstance(void* newInstance) { instance = newInstance; }
  std::int64_t FileHandle() const { return fileHandle; }
  const ClipInfo& Clip() const { return clip; }

 private:
  RenderIntoBufferRecord IntoBufferRecord(std::int32_t position, std::int32_t unitsPerFrame, std::uint8_t* dest,
                                          std::int32_t rowBytes) const;

  ImporterHost& host;
  std::u16string path;
  std::int32_t fileKey;
  void* instance = nullptr;
  std::int64_t fileHandle = 0;
  ClipInfo clip;
};

}  // namespace host
