/*
 * Writes premultiplied BGRA pixels as a PNG file with straight RGBA, converting into a tightly
 * packed copy first and leaving the source untouched.
 */
#include "host/Png.h"

#include <png.h>

#include <vector>

namespace host {

bool WritePng(const std::string& path, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
              std::int32_t rowBytes, std::string& error) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
  for (std::int32_t y = 0; y < height; ++y) {
    // The signed 64-bit offset lets a negative rowBytes walk upwards from the first row.
    const std::uint8_t* row = pixels + std::int64_t(y) * rowBytes;
    std::uint8_t* out = rgba.data() + std::size_t(y) * std::size_t(width) * 4;
    for (std::int32_t x = 0; x < width; ++x, row += 4, out += 4) {
      const unsigned a = row[3];
      // Divides by alpha with rounding: c 64 at a 128 gives (16320 + 64) / 128 = 128. Alpha 0
      // gives 0 to avoid the division, and a colour above its alpha is capped at 255.
      auto straight = [a](unsigned c) { return std::uint8_t(a == 0 ? 0 : (c * 255 + a / 2) / a > 255 ? 255 : (c * 255 + a / 2) / a); };
      out[0] = straight(row[2]);
      out[1] = straight(row[1]);
      out[2] = straight(row[0]);
      out[3] = std::uint8_t(a);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = std::uint32_t(width);
  image.height = std::uint32_t(height);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), width * 4, nullptr)) {
    error = image.message;
    return false;
  }
  return true;
}

}  // namespace host
