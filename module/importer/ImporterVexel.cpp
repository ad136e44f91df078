#include "importer/ImporterVexel.h"

namespace ImporterVexel {

ImporterVexel::ImporterVexel() = default;
ImporterVexel::~ImporterVexel() = default;

std::int32_t ImporterVexel::Initialize(InitRecord*) { return result::kUnsupported; }
std::int32_t ImporterVexel::Shutdown() { return result::kUnsupported; }
std::int32_t ImporterVexel::DescribeFormat(Kiln::Module*, std::int32_t, FormatRecord*) { return result::kUnsupported; }
std::int32_t ImporterVexel::DescribePixelFormat(std::int32_t, std::uint32_t*) { return result::kUnsupported; }
std::int32_t ImporterVexel::OpenFile(void*, OpenRecord*) { return result::kUnsupported; }
std::int32_t ImporterVexel::DescribeFile(FileDescriptionRecord*) { return result::kUnsupported; }
std::int32_t ImporterVexel::PreferredFrameSize(FrameSizeRecord*) { return result::kUnsupported; }
std::int32_t ImporterVexel::ReleaseFile() { return result::kUnsupported; }
std::int32_t ImporterVexel::CloseFile() { return result::kUnsupported; }
std::int32_t ImporterVexel::RenderByTime(RenderByTimeRecord*) { return result::kUnsupported; }
std::int32_t ImporterVexel::RenderIntoBuffer(RenderIntoBufferRecord*) { return result::kUnsupported; }

}  // namespace ImporterVexel
