#include "vxm/PngFile.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "vxm/Errors.h"

namespace vxm {

void WritePngFile(const std::string& path, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                  int channels, int compression) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw Failed("cannot write " + path + ": " + std::strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw Failed("cannot write " + path + ": out of memory");
  }
  std::vector<png_const_bytep> rows(static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y) rows[std::size_t(y)] = pixels + std::size_t(y) * std::size_t(width) * std::size_t(channels);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw Failed("cannot write " + path + ": the PNG encoder failed (disk full?)");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, compression);
  if (compression <= 3) {
    // Frames are mostly runs of one colour: the Sub filter and run-length
    // matching compress them about as well as the default in a third of the time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_strategy(png, Z_RLE);
  }
  png_write_info(png, info);
  png_write_rows(png, const_cast<png_bytepp>(rows.data()), png_uint_32(height));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) throw Failed("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace vxm
