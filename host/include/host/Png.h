#pragma once
// Writing frames as PNG files.
#include <cstdint>
#include <string>

namespace host {

// Writes `height` rows of premultiplied BGRA pixels, rows `rowBytes` apart
// (negative: bottom-up from `pixels`), as an RGBA PNG with straight alpha.
// Answers false, with the reason in `error`, when the file cannot be written.
bool WritePng(const std::string& path, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
              std::int32_t rowBytes, std::string& error);

}  // namespace host
