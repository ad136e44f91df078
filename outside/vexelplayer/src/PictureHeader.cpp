/*
 * Finds the format and pixel size of an embedded picture from its leading bytes, without decoding
 * any pixels. ReadPictureHeader tells the formats apart and hands a Reader to the PNG or JPEG
 * walk, which ends in Read with a size or in Unread with a reason. The Reader's cursor stops at
 * the end of the data, so the walks read first and ask AtEnd afterwards. For a data URI,
 * DataUriBytes works out the decoded length when it is constructed and decodes a byte only when
 * asked for it.
 */
#include "PictureHeader.h"

namespace vexel {
namespace {

// rlottie's base64 table: '+', '-' and '.' count as 62, ',' , '/' and '_'
// as 63, anything else outside the alphabet as 0.
constexpr std::uint8_t kSextet[128] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  62, 63, 62, 62, 63, 52, 53, 54, 55,
    56, 57, 58, 59, 60, 61, 0,  0,  0,  0,  0,  0,  0,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
    13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 0,  0,  0,  0,  63, 0,  26, 27, 28, 29, 30, 31, 32,
    33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 0,  0,  0,  0,  0};

// Reads a picture's bytes in order, as the decoder's reader does.
class Reader {
 public:
  explicit Reader(const PictureBytes& bytes) : bytes(bytes) {}
  // At the end the cursor stays on Size(), where At answers 0. AtEnd is therefore true as soon as
  // the last byte has been read.
  std::uint8_t Get8() { return bytes.At(at < bytes.Size() ? at++ : at); }
  std::uint32_t Get16() {
    // The first half is read in a statement of its own because C++ does not fix the order in which
    // the operands of | are evaluated.
    const std::uint32_t high = Get8();
    return (high << 8) | Get8();
  }
  std::uint32_t Get32() {
    const std::uint32_t high = Get16();
    return (high << 16) | Get16();
  }
  // Comparing with the bytes left, instead of adding first, keeps a huge count from overflowing:
  // at 10 of 100 bytes, a skip of 95 lands on 100.
  void Skip(std::uint64_t count) { at = count >= bytes.Size() - at ? bytes.Size() : at + std::size_t(count); }
  bool AtEnd() const { return at >= bytes.Size(); }

 private:
  const PictureBytes& bytes;
  std::size_t at = 0;
};

// The format pointer is kept, not its text, so callers pass string literals.
PictureHeader Unread(const char* format, const std::string& problem) {
  PictureHeader header;
  header.format = format;
  header.problem = problem;
  return header;
}

PictureHeader Read(const char* format, std::uint32_t width, std::uint32_t height) {
  PictureHeader header;
  header.read = true;
  header.format = format;
  header.width = width;
  header.height = height;
  return header;
}

constexpr std::uint32_t kMaxDecoderSide = 1u << 24;  // the decoder refuses larger sides

PictureHeader ReadPng(Reader& in) {
  for (int i = 0; i < 8; ++i) in.Get8();  // the signature, checked by the caller
  for (;;) {
    const std::uint32_t length = in.Get32(), type = in.Get32();
    if (type == 0x43674249) {  // "CgBI" (Apple's variant) comes before the header
      // The 4 extra bytes are the chunk's checksum. The sum is made in 64 bits so that a length
      // near 2^32 does not wrap to a short skip.
      in.Skip(std::uint64_t(length) + 4);
      if (in.AtEnd()) return Unread("PNG", "the PNG ends before its header");
      continue;
    }
    if (type != 0x49484452) return Unread("PNG", "the PNG does not start with its header chunk");  // "IHDR"
    if (length != 13) return Unread("PNG", "the PNG header has the wrong length");
    const std::uint32_t width = in.Get32(), height = in.Get32();
    // Tested before the zero sizes: missing bytes read as 0, and a cut-off picture would otherwise
    // be reported as having no pixels.
    if (in.AtEnd()) return Unread("PNG", "the PNG ends inside its header");
    if (width == 0 || height == 0) return Unread("PNG", "the PNG has no pixels");
    if (width > kMaxDecoderSide || height > kMaxDecoderSide)
      return Unread("PNG", "the PNG is wider or taller than 2^24");
    return Read("PNG", width, height);
  }
}

// Free to mean "no marker", because Marker swallows 0xff as fill and so does not return it as a
// code.
constexpr std::uint8_t kNoMarker = 0xff;

// The next marker: a 0xff, any number of 0xff fill bytes, then the code.
std::uint8_t Marker(Reader& in) {
  std::uint8_t x = in.Get8();
  if (x != 0xff) return kNoMarker;
  while (x == 0xff) x = in.Get8();
  return x;
}

// Steps over the segment of `marker` as the decoder reads it; false where
// the decoder stops with an error.
bool SkipSegment(Reader& in, std::uint8_t marker) {
  if (marker == 0xdd) {  // restart interval
    if (in.Get16() != 4) return false;
    in.Get16();
    return true;
  }
  if (marker == 0xdb) {  // quantisation tables
    // A segment's length counts its own two bytes. Signed arithmetic turns a length of 0 into -2,
    // which skips the loop and fails the final test instead of wrapping.
    std::int64_t left = std::int64_t(in.Get16()) - 2;
    while (left > 0) {
      const std::uint8_t q = in.Get8();
      const int precision = q >> 4, table = q & 15;
      if ((precision != 0 && precision != 1) || table > 3) return false;
      in.Skip(precision ? 128 : 64);
      // A table is one byte plus 64 values of one or two bytes. Length 132 leaves 130, then 65,
      // then 0; a table that overruns the segment leaves a negative rest and fails.
      left -= precision ? 129 : 65;
    }
    return left == 0;
  }
  if (marker == 0xc4) {  // Huffman tables
    std::int64_t left = std::int64_t(in.Get16()) - 2;
    while (left > 0) {
      const std::uint8_t q = in.Get8();
      if ((q >> 4) > 1 || (q & 15) > 3) return false;
      // The 16 counts add up to the number of symbol bytes that follow. With 12 symbols the table
      // takes 17 + 12 = 29 bytes.
      std::uint32_t codes = 0;
      for (int i = 0; i < 16; ++i) codes += in.Get8();
      in.Skip(codes);
      left -= 17 + std::int64_t(codes);
    }
    return left == 0;
  }
  if ((marker >= 0xe0 && marker <= 0xef) || marker == 0xfe) {  // application data, comments
    const std::uint32_t length = in.Get16();
    // A smaller length would wrap in the unsigned subtraction below and skip to the end.
    if (length < 2) return false;
    in.Skip(length - 2);
    return true;
  }
  return false;
}

PictureHeader ReadJpeg(Reader& in) {
  if (Marker(in) != 0xd8) return Unread("JPEG", "the JPEG does not start with its start marker");
  std::uint8_t marker = Marker(in);
  // Baseline, extended and progressive frames; the decoder reads no other kind.
  while (marker != 0xc0 && marker != 0xc1 && marker != 0xc2) {
    if (!SkipSegment(in, marker))
      return Unread("JPEG", "the JPEG has a segment the decoder cannot read before its frame header");
    marker = Marker(in);
    while (marker == kNoMarker) {
      // The decoder steps over padding between segments.
      if (in.AtEnd()) return Unread("JPEG", "the JPEG ends before its frame header");
      marker = Marker(in);
    }
  }
  const std::uint32_t length = in.Get16(), precision = in.Get8();
  // JPEG states the height before the width, the reverse of PNG. The declarators run from left to
  // right, so their order is the byte order.
  const std::uint32_t height = in.Get16(), width = in.Get16(), components = in.Get8();
  if (in.AtEnd()) return Unread("JPEG", "the JPEG ends inside its frame header");
  if (precision != 8) return Unread("JPEG", "the JPEG is not of 8-bit samples");
  if (width == 0 || height == 0) return Unread("JPEG", "the JPEG states no width or height");
  if ((components != 1 && components != 3 && components != 4) || length != 8 + 3 * components) {
    return Unread("JPEG", "the JPEG frame header is malformed");
  }
  return Read("JPEG", width, height);
}

}  // namespace

DataUriBytes::DataUriBytes(std::string_view uri) {
  // rlottie decodes from after the first comma (from the start without one).
  const std::size_t comma = uri.find(',');
  // A view into the caller's string, which must outlive this object.
  text = comma == std::string_view::npos ? uri : uri.substr(comma + 1);
  const std::size_t length = text.size();
  const bool pad = length > 0 && (length % 4 != 0 || text[length - 1] == '=');
  // Rounds up to whole groups, then leaves a padded or short last group to tail. "QUJDRA==" has 8
  // characters, so groups is 2 - 1 = 1, whole is 3 and, with '=' in seventh place, size is 4.
  const std::size_t groups = (length + 3) / 4 - (pad ? 1 : 0);
  whole = groups * 3;
  size = whole;
  if (pad) {
    const std::size_t last = groups * 4;
    const std::uint32_t n = std::uint32_t(Sextet(last)) << 18 | std::uint32_t(Sextet(last + 1)) << 12;
    tail[0] = std::uint8_t(n >> 16);
    size = whole + 1;
    if (length > last + 2 && text[last + 2] != '=') {
      tail[1] = std::uint8_t((n | std::uint32_t(Sextet(last + 2)) << 6) >> 8);
      size = whole + 2;
    }
  }
}

std::uint8_t DataUriBytes::Sextet(std::size_t index) const {
  if (index >= text.size()) return 0;  // rlottie reads the string's terminating NUL there
  const auto c = std::uint8_t(text[index]);
  return c < 128 ? kSextet[c] : 0;
}

std::uint8_t DataUriBytes::At(std::size_t index) const {
  if (index >= size) return 0;
  if (index >= whole) return tail[index - whole];
  // Three bytes come from four characters: byte 4 lies in the group starting at character 4, and
  // its shift of 8 picks the middle byte.
  const std::size_t group = index / 3 * 4;
  const std::uint32_t n = std::uint32_t(Sextet(group)) << 18 | std::uint32_t(Sextet(group + 1)) << 12 |
                          std::uint32_t(Sextet(group + 2)) << 6 | Sextet(group + 3);
  return std::uint8_t(n >> (16 - 8 * (index % 3)));
}

PictureHeader ReadPictureHeader(const PictureBytes& bytes) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The comparison leaves no cursor behind, so the Reader below starts at byte 0 and ReadPng has
  // to step over the signature itself.
  bool png = bytes.Size() >= 8;
  for (std::size_t i = 0; png && i < 8; ++i) png = bytes.At(i) == kPng[i];
  Reader in(bytes);
  if (png) return ReadPng(in);
  if (bytes.At(0) == 0xff) return ReadJpeg(in);
  return Unread("", "the picture is neither PNG nor JPEG");
}

}  // namespace vexel
