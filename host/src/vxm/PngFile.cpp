/*
 * Encodes a picture to PNG in memory through libpng, whose output callback appends to a vector,
 * and can then hand the bytes over to be written as one file. Encoding finishes before the file is
 * touched, so an encoder failure leaves nothing on disk.
 */
#include "vxm/PngFile.h"

#include <png.h>
#include <zlib.h>

#include "vxm/Errors.h"
#include "vxm/Files.h"

namespace vxm {
namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Nothing to flush in memory, but the callback must exist: given null, libpng would use its
// default, which treats the io pointer as a FILE.
void Flush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> EncodePng(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, int channels,
                                    int compression) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // One test covers both failures, as info is null whenever png is.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw Failed("the PNG encoder has no memory");
  }
  std::vector<png_const_bytep> rows(static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y) {
    rows[std::size_t(y)] = pixels + std::size_t(y) * std::size_t(width) * std::size_t(channels);
  }
  // libpng reports an error by jumping back here, where its structs are freed and the error
  // becomes an exception. Both vectors are constructed above this point, so the jump does not skip
  // their construction.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw Failed("the PNG encoder failed (out of memory)");
  }
  png_set_write_fn(png, &out, &Append, &Flush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The level, filter and strategy must be set before the first row is written, when compression
  // starts.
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
  return out;
}

void WritePngFile(const std::string& path, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                  int channels, int compression) {
  const auto bytes = EncodePng(pixels, width, height, channels, compression);
  WriteWholeFile(path, bytes.data(), bytes.size());
}

}  // namespace vxm
