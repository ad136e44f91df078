#include "host/Png.h"

#include <png.h>

#include <vector>

#include "host/StraightAlpha.h"

namespace host {

bool WritePng(const std::string& path, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
              std::int32_t rowBytes, std::string& error) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
  for (std::int32_t y = 0; y < height; ++y) {
    PremultipliedBgraToStraightRgba(pixels + std::int64_t(y) * rowBytes,
                                    rgba.data() + std::size_t(y) * std::size_t(width) * 4, width);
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
