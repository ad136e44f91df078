// Picture sizes read from PNG and JPEG headers as rlottie's decoder reads
// them, and the bytes of a data: URI decoded as rlottie decodes them.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "PictureHeader.h"
#include "support/HostileLotties.h"

namespace {

using vexel::DataUriBytes;
using vexel::PlainBytes;
using vexel::ReadPictureHeader;

// Takes values from 0 to 255 and appends them one at a time, so zero bytes are kept, where a plain
// string literal would end at the first.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int v : values) bytes += char(v);
  return bytes;
}

// A JPEG segment: marker, length, payload.
std::string Segment(int marker, const std::string& payload) {
  // The length field counts its own two bytes as well as the payload, high byte first. As it has
  // 16 bits, a payload may be at most 65533 bytes.
  const std::size_t length = payload.size() + 2;
  return Bytes({0xff, marker, int(length >> 8), int(length & 0xff)}) + payload;
}

// The frame header: sample precision, height before width (two bytes each, high byte first), the
// number of components, then three bytes for each: its id, sampling 1 x 1, and quantisation table
// 0. Three components make a length of 8 + 3 * 3 = 17. The arguments follow the same order, so
// 600, 800 is a picture 800 wide.
std::string Frame(int marker, int height, int width, int precision = 8, int components = 3) {
  std::string payload = Bytes({precision, height >> 8, height & 0xff, width >> 8, width & 0xff, components});
  for (int c = 0; c < components; ++c) payload += Bytes({c + 1, 0x11, 0});
  return Segment(marker, payload);
}

const std::string kSoi = Bytes({0xff, 0xd8});
// The length of 14 is given because the payload contains zero bytes.
const std::string kJfif = Segment(0xe0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
// A leading byte of 0 means 8-bit values for table 0; the 64 values follow.
const std::string kQuantisation = Segment(0xdb, std::string(1, '\0') + std::string(64, '\1'));
// A leading 0 for DC table 0, then sixteen counts, one for each code length, then as many symbols
// as the counts add up to. Here a single code of length 2 is counted, so one symbol follows.
const std::string kHuffman = Segment(0xc4, std::string(1, '\0') + Bytes({0, 1}) + std::string(14, '\0') + "\x05");

// A PNG whose first chunk is `first`, then `png`'s header.
std::string PngAfter(const std::string& chunk, const std::string& png) {
  // A PNG signature is 8 bytes, and the chunk goes between it and the original header. An empty
  // chunk gives the PNG back as it was.
  return png.substr(0, 8) + chunk + png.substr(8);
}

TEST(PictureHeader, ReadsTheSizeTheDecoderWouldDecode) {
  const std::string png = testsupport::SolidPng(3, 2, 0x00ff00ff);
  std::string wideHeader = testsupport::BlankPng(1, 1);
  // Offset 16 is the width: 8 bytes of signature, then 4 of chunk length and 4 of chunk type. The
  // value is one past the 2^24 limit.
  wideHeader.replace(16, 4, testsupport::png::BigEndian((1u << 24) + 1));
  std::string longHeader = png;
  // Offset 8 is the length of the first chunk. A PNG header is 13 bytes long, so 12 must be
  // refused.
  longHeader.replace(8, 4, testsupport::png::BigEndian(12));
  struct Case {
    const char* name;
    std::string bytes;
    bool read;
    // Left at 0 in the rows that are refused, where no size is compared.
    std::uint32_t width = 0, height = 0;
  } cases[] = {
      {"a PNG", png, true, 3, 2},
      {"a PNG of 23000 x 23000 in 70 KB", testsupport::BlankPng(23000, 23000), true, 23000, 23000},
      {"a PNG after Apple's CgBI chunk", PngAfter(testsupport::png::Chunk("CgBI", "\x50\0\x20\x06"), png), true, 3, 2},
      {"a PNG whose first chunk is not its header", PngAfter(testsupport::png::Chunk("gAMA", "abcd"), png), false},
      {"a PNG header of the wrong length", longHeader, false},
      {"a PNG no wider than 0", testsupport::BlankPng(0, 5), false},
      {"a PNG wider than the decoder's 2^24", wideHeader, false},
      {"a PNG cut inside its header", png.substr(0, 20), false},
      {"a JPEG", kSoi + kJfif + kQuantisation + kHuffman + Frame(0xc0, 600, 800), true, 800, 600},
      {"a progressive JPEG", kSoi + kJfif + Frame(0xc2, 7, 9), true, 9, 7},
      {"a JPEG with fill bytes and padding",
       kSoi + Bytes({0xff, 0xff}) + kJfif + std::string(5, '\0') + Bytes({0xff}) + Frame(0xc1, 2, 3), true, 3, 2},
      {"a JPEG of 65535 x 65535", kSoi + Frame(0xc0, 65535, 65535), true, 65535, 65535},
      {"a lossless JPEG", kSoi + kJfif + Frame(0xc3, 10, 10), false},
      {"a JPEG of 12-bit samples", kSoi + Frame(0xc0, 10, 10, 12), false},
      {"a JPEG of two components", kSoi + Frame(0xc0, 10, 10, 8, 2), false},
      {"a JPEG that states no height", kSoi + Frame(0xc0, 0, 10), false},
      {"a JPEG without its start marker", kJfif + Frame(0xc0, 10, 10), false},
      {"a JPEG whose comment is shorter than its length", kSoi + Bytes({0xff, 0xfe, 0, 1}) + Frame(0xc0, 10, 10),
       false},
      {"a JPEG whose segment runs past its end", kSoi + Bytes({0xff, 0xe1, 0xff, 0xff}) + Frame(0xc0, 10, 10), false},
      {"a JPEG with a malformed quantisation table",
       kSoi + Segment(0xdb, std::string(1, '\x25') + std::string(64, '\1')) + Frame(0xc0, 10, 10), false},
      {"a JPEG ending before its frame", kSoi + kJfif, false},
      {"a GIF", "GIF89a\x01\x00\x01\x00", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    const auto header = ReadPictureHeader(PlainBytes(c.bytes));
    EXPECT_EQ(header.read, c.read) << c.name << ": " << header.problem;
    if (!c.read) {
      // A refusal must give some reason; which one is tested by
      // NamesTheSizeOrTheReasonItIsNotRead.
      EXPECT_FALSE(header.problem.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(header.width, c.width) << c.name;
    EXPECT_EQ(header.height, c.height) << c.name;
  }
}

// rlottie's own decoding of a data: URI (lottieparser.cpp), the reference.
std::string RlottieDecode(const std::string& uri) {
  // Looked up with an unsigned byte, so no index can leave the 256 entries. The list is shorter
  // than that, and the language sets the rest to 0.
  static constexpr unsigned char index[256] = {
      0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
      0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  62, 63, 62, 62, 63, 52, 53,
      54, 55, 56, 57, 58, 59, 60, 61, 0,  0,  0,  0,  0,  0,  0,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
      10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 0,  0,  0,  0,  63, 0,  26, 27, 28,
      29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51};
  // Without a comma, find returns npos, and adding 1 wraps it to 0: the whole text is then
  // decoded. Only the first comma separates; later ones are data.
  std::size_t start = uri.find(",", 0);
  start += 1;
  const std::size_t len = uri.length() - start;
  // Read as unsigned, because a byte of 0x80 or more would otherwise be a negative index where
  // char is signed.
  const auto p = reinterpret_cast<const unsigned char*>(uri.c_str() + start);
  // Set to 1 if the last group of four is incomplete or ends in '='; that group is then decoded
  // apart, below.
  const int pad = len > 0 && (len % 4 || p[len - 1] == '=');
  // The number of characters in the groups that the loop decodes. For QUJDRA, 6 characters make
  // two groups, of which the last is padded, so L is 4; for QQ== it is 0.
  const std::size_t L = ((len + 3) / 4 - std::size_t(pad)) * 4;
  // Three bytes for each whole group and one for a padded one, the least it yields: 3 + 1 = 4
  // bytes for QUJDRA.
  std::string str(L / 4 * 3 + std::size_t(pad), '\0');
  for (std::size_t i = 0, j = 0; i < L; i += 4) {
    // Four values of 6 bits make 24 bits, which are then taken apart into three bytes, highest
    // first.
    const int n = index[p[i]] << 18 | index[p[i + 1]] << 12 | index[p[i + 2]] << 6 | index[p[i + 3]];
    str[j++] = char(n >> 16);
    str[j++] = char(n >> 8 & 0xFF);
    str[j++] = char(n & 0xFF);
  }
  if (pad) {
    // If the last group is a single character, the second one read here is the terminating zero
    // that c_str() guarantees.
    int n = index[p[L]] << 18 | index[p[L + 1]] << 12;
    str[str.size() - 1] = char(n >> 16);
    // A third character that is not '=' carries a second byte: QUI= gives two bytes, QQ== and
    // QUJDRA's last group only one. The length is tested first, so that the character is read only
    // if it is there.
    if (len > L + 2 && p[L + 2] != '=') {
      n |= index[p[L + 2]] << 6;
      str.push_back(char(n >> 8 & 0xFF));
    }
  }
  return str;
}

TEST(PictureHeader, DataUrisDecodeToTheBytesRlottieDecodes) {
  std::vector<std::string> uris = {
      testsupport::PngUri(testsupport::SolidPng(2, 2, 0x336699ff)),
      "data:image/png;base64,",
      "data:image/png;base64,QQ==",
      "data:image/png;base64,QUI=",
      "data:image/png;base64,QUJD",
      "data:image/png;base64,QUJDRA",
      "data:image/png;base64,QUJDR",
      "data:image/png;base64,Q",
      "data:image/png;base64,=",
      "data:,a-b_c.d/e+f,g",
      "no comma at all",
      "data:;base64,\xc3\xa9\xff\x80 !*",
  };
  // With a fixed seed the generator gives the same URIs in each run, so a failure can be repeated.
  std::mt19937 random(19);
  for (int i = 0; i < 300; ++i) {
    std::string uri = "data:x,";
    // Between 0 and 39 bytes of any value, including zeros, commas and '='. The comma in the
    // prefix comes first, so these are all data.
    for (std::size_t n = random() % 40; n > 0; --n) uri += char(random() % 256);
    uris.push_back(uri);
  }
  for (const std::string& uri : uris) {
    const std::string expected = RlottieDecode(uri);
    const DataUriBytes bytes(uri);
    // Ends the test on a difference, since the loop below indexes both by the expected size.
    ASSERT_EQ(bytes.Size(), expected.size()) << uri;
    for (std::size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(bytes.At(i), std::uint8_t(expected[i])) << uri << " at " << i;
    EXPECT_EQ(bytes.At(expected.size()), 0) << uri;  // past the end, as the decoder reads
  }
  // The two layers together: the size must be found through the base64 text just as it is from the
  // plain bytes of the same picture.
  const auto header = ReadPictureHeader(DataUriBytes(testsupport::PngUri(testsupport::BlankPng(23000, 23000))));
  EXPECT_TRUE(header.read);
  EXPECT_EQ(header.width, 23000u);
}

// A PNG signature and header chunk of `width` x `height` (RGBA, 8 bits).
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
  using testsupport::png::BigEndian;
  // The header chunk holds 13 bytes: the width at offset 16 of the file, the height at 20, and
  // five single bytes from 24 on. The rows that cut the file at 23, 24 and 25 bytes depend on
  // these offsets: only the last, one byte past the height, is still read.
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         testsupport::png::Chunk("IHDR", BigEndian(width) + BigEndian(height) + Bytes({8, 6, 0, 0, 0}));
}

// Each variant of each format the reader knows, and each refusal with the
// reason it gives: a size read is stated as "W x H".
TEST(PictureHeader, NamesTheSizeOrTheReasonItIsNotRead) {
  const std::string png = PngHeader(7, 5);
  std::string badSignature = png;
  // The last of the eight signature bytes, so a reader that compares fewer would take it.
  badSignature[7] = '\0';
  // In the leading byte the high half is the precision and the low half the table: 0x13 is 16-bit
  // values for table 3, hence 64 * 2 = 128 bytes.
  const std::string quant16 = Segment(0xdb, std::string(1, '\x13') + std::string(128, '\1'));
  // One segment may hold several tables back to back, each with its own leading byte: 65 + 65
  // bytes here.
  const std::string twoTables =
      Segment(0xdb, std::string(1, '\0') + std::string(64, '\1') + "\x01" + std::string(64, '\1'));
  // The high half of q is the table's class and the low half its number, so 0x13 is table 1/3. Two
  // codes are counted, and the two symbols 5 and 6 follow; anything in extra lies beyond what the
  // counts allow for.
  auto huff = [](int q, const std::string& extra = "") {
    return Segment(0xc4, Bytes({q, 0, 2}) + std::string(14, '\0') + "\x05\x06" + extra);
  };
  // A picture 20 wide and 10 high. Its component count is the tenth byte, after marker (2), length
  // (2), precision (1), height (2) and width (2), which is where the rows that cut it at 10 and 11
  // bytes come from.
  const std::string frame = Frame(0xc0, 10, 20);
  const std::string noLength = "the PNG does not start with its header chunk";
  const std::string unreadable = "the JPEG has a segment the decoder cannot read before its frame header";
  const std::string malformed = "the JPEG frame header is malformed";
  struct Case {
    const char* name;
    std::string bytes;
    // Either a size as "W x H" or the exact text of the refusal.
    std::string expected;
  } cases[] = {
      {"a PNG's header alone", png, "7 x 5"},
      {"a PNG of 2^24 x 2^24", PngHeader(1u << 24, 1u << 24), "16777216 x 16777216"},
      {"a PNG one wider", PngHeader((1u << 24) + 1, 1), "the PNG is wider or taller than 2^24"},
      {"a PNG one taller", PngHeader(1, (1u << 24) + 1), "the PNG is wider or taller than 2^24"},
      {"a PNG of 2^32 - 1 x 1", PngHeader(0xffffffffu, 1), "the PNG is wider or taller than 2^24"},
      {"a PNG of no width", PngHeader(0, 5), "the PNG has no pixels"},
      {"a PNG of no height", PngHeader(5, 0), "the PNG has no pixels"},
      {"a PNG cut after its height", png.substr(0, 24), "the PNG ends inside its header"},
      {"a PNG cut one byte after its height", png.substr(0, 25), "7 x 5"},
      {"a PNG cut inside its height", png.substr(0, 23), "the PNG ends inside its header"},
      {"a PNG's signature alone", png.substr(0, 8), noLength},
      {"seven bytes of a PNG's signature", png.substr(0, 7), "the picture is neither PNG nor JPEG"},
      {"a PNG signature wrong in its last byte", badSignature, "the picture is neither PNG nor JPEG"},
      {"a PNG after an empty CgBI chunk", PngAfter(testsupport::png::Chunk("CgBI", ""), png), "7 x 5"},
      {"a PNG after two CgBI chunks",
       PngAfter(testsupport::png::Chunk("CgBI", "ab") + testsupport::png::Chunk("CgBI", "cdef"), png), "7 x 5"},
      {"a PNG that ends after its CgBI chunk", png.substr(0, 8) + testsupport::png::Chunk("CgBI", "abcd"),
       "the PNG ends before its header"},
      {"a PNG whose header is 14 bytes", PngAfter("", png).replace(8, 4, testsupport::png::BigEndian(14)),
       "the PNG header has the wrong length"},
      {"a PNG that starts with its data", PngAfter(testsupport::png::Chunk("IDAT", "x"), png), noLength},

      {"a JPEG's frame alone", kSoi + frame, "20 x 10"},
      {"a JPEG after fill bytes", Bytes({0xff, 0xff, 0xff, 0xd8}) + frame, "20 x 10"},
      {"a JPEG of one component", kSoi + Frame(0xc0, 3, 4, 8, 1), "4 x 3"},
      {"a JPEG of four components", kSoi + Frame(0xc1, 3, 4, 8, 4), "4 x 3"},
      {"a JPEG of five components", kSoi + Frame(0xc0, 3, 4, 8, 5), malformed},
      {"a JPEG frame one byte long", kSoi + Segment(0xc0, Frame(0xc0, 3, 4).substr(4) + "x"), malformed},
      {"a JPEG of no width", kSoi + Frame(0xc0, 10, 0), "the JPEG states no width or height"},
      {"a JPEG of 16-bit samples", kSoi + Frame(0xc2, 10, 10, 16), "the JPEG is not of 8-bit samples"},
      {"a JPEG cut after its frame's component count", kSoi + frame.substr(0, 10),
       "the JPEG ends inside its frame header"},
      {"a JPEG cut one byte after it", kSoi + frame.substr(0, 11), "20 x 10"},
      {"a JPEG without its start", frame, "the JPEG does not start with its start marker"},
      {"a JPEG that ends after its start", kSoi, unreadable},
      {"a JPEG with a restart interval", kSoi + Segment(0xdd, Bytes({0, 16})) + frame, "20 x 10"},
      {"a JPEG with a restart interval of 5 bytes", kSoi + Segment(0xdd, Bytes({0, 16, 0})) + frame, unreadable},
      {"a JPEG with 16-bit quantisation table 3", kSoi + quant16 + frame, "20 x 10"},
      {"a JPEG with two quantisation tables in a segment", kSoi + twoTables + frame, "20 x 10"},
      {"a JPEG with quantisation table 4",
       kSoi + Segment(0xdb, std::string(1, '\x04') + std::string(64, '\1')) + frame, unreadable},
      {"a JPEG with a quantisation segment a byte long",
       kSoi + Segment(0xdb, std::string(1, '\0') + std::string(65, '\1')) + frame, unreadable},
      {"a JPEG with Huffman table 1/3", kSoi + huff(0x13) + frame, "20 x 10"},
      {"a JPEG with Huffman table 2/0", kSoi + huff(0x20) + frame, unreadable},
      {"a JPEG with Huffman table 0/4", kSoi + huff(0x04) + frame, unreadable},
      {"a JPEG with a Huffman segment a byte long", kSoi + huff(0x00, "x") + frame, unreadable},
      {"a JPEG with APP15 and a comment", kSoi + Segment(0xef, "x") + Segment(0xfe, "") + frame, "20 x 10"},
      {"a JPEG with a segment 0xf0", kSoi + Segment(0xf0, "x") + frame, unreadable},
      {"a JPEG with a segment 0xdf", kSoi + Segment(0xdf, "x") + frame, unreadable},
      {"a JPEG with a lossless frame", kSoi + Frame(0xc3, 10, 10), unreadable},
      {"a JPEG with padding and no frame", kSoi + kJfif + std::string(3, '\0'),
       "the JPEG ends before its frame header"},
  };
  for (const auto& c : cases) {
    const auto header = ReadPictureHeader(PlainBytes(c.bytes));
    EXPECT_EQ(header.read ? std::to_string(header.width) + " x " + std::to_string(header.height) : header.problem,
              c.expected)
        << c.name;
    // The " x " occurs in the expected sizes and in none of the reasons, so it tells the two kinds
    // of row apart.
    EXPECT_EQ(header.read, c.expected.find(" x ") != std::string::npos) << c.name;
    // The format it was read as: a read one's by its name, a refused one's by its reason.
    const std::string named = header.read ? c.name : c.expected;
    // "neither" has to be looked for first, because that reason names both formats and would
    // otherwise count as PNG. The names of the rows that are read must therefore contain PNG or
    // JPEG, and a JPEG row must not mention PNG.
    const char* format = named.find("neither") != std::string::npos ? ""
                         : named.find("PNG") != std::string::npos   ? "PNG"
                                                                    : "JPEG";
    EXPECT_EQ(std::string(header.format), format) << c.name;
  }
}

}  // namespace
