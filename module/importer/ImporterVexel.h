#pragma once
// One importer instance per file the host opens, and the module-wide handlers.
#include <cstdint>

#include "dispatch/TsImportModule.h"

namespace ImporterVexel {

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
};

}  // namespace ImporterVexel
