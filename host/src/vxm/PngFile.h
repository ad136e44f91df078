#pragma once
// Writing one picture as a PNG file.
#include <cstdint>
#include <string>

namespace vxm {

inline constexpr int kDefaultPngCompression = 1;  // zlib's fastest: frame sequences are large

// `channels` 4: straight RGBA; 3: RGB. Rows are tightly packed, top-down.
// `compression` is zlib's level, 0 to 9. Throws vxm::Failed.
void WritePngFile(const std::string& path, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                  int channels, int compression);

}  // namespace vxm
