#pragma once
// Pictures as PNG: encoded in memory, written as whole files.
#include <cstdint>
#include <string>
#include <vector>

namespace vxm {

inline constexpr int kDefaultPngCompression = 1;  // zlib's fastest: frame sequences are large

// `channels` 4: straight RGBA; 3: RGB. Rows are tightly packed, top-down.
// `compression` is zlib's level, 0 to 9. Throws vxm::Failed.
std::vector<std::uint8_t> EncodePng(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, int channels,
                                    int compression);

// The same as one whole file (WriteWholeFile): never left half written.
void WritePngFile(const std::string& path, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                  int channels, int compression);

}  // namespace vxm
