#pragma once
// The size of an embedded picture, read from its PNG or JPEG header before
// anything decodes it, the way rlottie's decoder (stb_image, built for PNG
// and JPEG only) reads it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexel {

// A picture's bytes, read one at a time; past the end they read as 0, as the
// decoder's reader does.
class PictureBytes {
 public:
  virtual ~PictureBytes() = default;
  virtual std::size_t Size() const = 0;
  virtual std::uint8_t At(std::size_t index) const = 0;
};

class PlainBytes final : public PictureBytes {
 public:
  explicit PlainBytes(std::string_view bytes) : bytes(bytes) {}
  std::size_t Size() const override { return bytes.size(); }
  std::uint8_t At(std::size_t index) const override { return index < bytes.size() ? std::uint8_t(bytes[index]) : 0; }

 private:
  std::string_view bytes;
};

// The bytes rlottie hands its decoder for a data: URI: all after the first
// comma, base64-decoded exactly as rlottie does (a character outside the
// alphabet counts as 0, the last group may be short), each decoded on demand
// so that a header costs a few bytes however large the picture.
class DataUriBytes final : public PictureBytes {
 public:
  explicit DataUriBytes(std::string_view uri);
  std::size_t Size() const override { return size; }
  std::uint8_t At(std::size_t index) const override;

 private:
  std::uint8_t Sextet(std::size_t index) const;

  std::string_view text;  // the base64 text
  std::size_t whole = 0;  // bytes from whole groups of four characters
  std::size_t size = 0;
  std::uint8_t tail[2] = {};  // the bytes after them
};

struct PictureHeader {
  bool read = false;  // whether the bytes start with a PNG or JPEG header the decoder accepts
  const char* format = "";
  std::uint32_t width = 0, height = 0;
  std::string problem;  // why not, when not read
};

// The format and size of the picture in `bytes`. Reads only the header (for
// JPEG, the segments before the frame header), in time linear in the bytes
// it skips.
PictureHeader ReadPictureHeader(const PictureBytes& bytes);

}  // namespace vexel
