#pragma once
// One importer instance per file the host opens, and the module-wide handlers.
// Every handler turns an IVException into its code (AnswerOf); other
// exceptions are the dispatcher's.
#include <atomic>
#include <cstdint>

#include "common/IVException.h"
#include "dispatch/TsImportModule.h"
#include "kiln/File.h"
#include "platform/hostrecords/Suites.h"
#include "playerhost/KinetraHostApp.h"

namespace ImporterVexel {

inline constexpr std::uint32_t kFileTypeVXM = 0x56584D20;  // 'VXM '
inline constexpr std::uint32_t kPixelFormatBGRA = 0x61726762;  // bytes b, g, r, a

class ImporterVexel : public TsImportModule<ImporterVexel> {
 public:
  ImporterVexel();
  ~ImporterVexel() override;

  static std::int32_t Initialize(InitRecord* record);
  static std::int32_t Shutdown();
  static std::int32_t DescribeFormat(Kiln::Module* module, std::int32_t index, FormatRecord* record);
  static std::int32_t DescribePixelFormat(std::int32_t index, std::uint32_t* pixelFormat);

  std::int32_t OpenFile(void* fileHandleVariable, OpenRecord* record);
  std::int32_t DescribeFile(FileDescriptionRecord* record);
  std::int32_t PreferredFrameSize(FrameSizeRecord* record);
  std::int32_t ReleaseFile();
  std::int32_t CloseFile();
  std::int32_t RenderByTime(RenderByTimeRecord* record);
  std::int32_t RenderIntoBuffer(RenderIntoBufferRecord* record);

 private:
  void AcquireSuites();
  std::int32_t DeliverThroughCache(void** frameSlot, std::int32_t frame, std::int32_t width, std::int32_t height);
  std::int32_t ClampFrame(std::int64_t frame) const;

  // The frame that host tick `time` shows by the reported time base, in the movie.
  std::int32_t FrameAtTime(std::int64_t time) const;

  std::atomic<bool> releasing;
  // A reopen sets the keys and the suites while the file's frames may render:
  // each is read and written whole.
  std::atomic<std::int32_t> fileKey;
  std::atomic<std::int32_t> fileSubKey;
  std::int32_t pixelAspectNum;
  std::int32_t pixelAspectDen;
  // The time base describe file reported and the host's ticks per second it
  // was measured in; 0 ticks until then. They stay the same for a file: its
  // rate and the host's clock do not change.
  std::atomic<std::int32_t> unitsPerSecond;
  std::atomic<std::int32_t> unitsPerFrame;
  std::atomic<std::int64_t> ticksPerSecond;
  std::atomic<const TimeSuite*> timeSuite;
  std::atomic<const TPixCacheSuite*> tpixCacheSuite;
  std::atomic<const TPixCreatorSuite*> tpixCreatorSuite;
  std::atomic<const TPixSuite*> tpixSuite;
  KinetraHostApp playerHost;
  std::atomic<std::int32_t> frameCount;
  std::atomic<double> frameRate;
  std::atomic<bool> movieLoaded;
  // Render by time stores a new size while describe file may read it; each
  // reads the pair as it finds it.
  std::atomic<std::int32_t> frameWidth;
  std::atomic<std::int32_t> frameHeight;
  Kiln::File file;
};

}  // namespace ImporterVexel
