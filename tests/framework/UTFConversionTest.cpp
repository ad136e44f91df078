/*
 * Checks conversion between UTF-16 and UTF-8 in both directions. Well-formed text must survive
 * unchanged, at the edges of each encoded length and over the whole code point range, while
 * ill-formed input must yield U+FFFD in exact numbers and keep the valid text after it.
 */
#include <gtest/gtest.h>

#include "marrow/utility/UTFConversion.h"

using marrow::UTF16String;
using marrow::UTF8String;
using marrow::utility::UTF16to8;
using marrow::utility::UTF8to16;

namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error; each is cast to
// one code unit.
UTF8String Bytes(std::initializer_list<int> bytes) {
  UTF8String out;
  for (int b : bytes) out.push_back(static_cast<marrow::UTF8Char>(b));
  return out;
}

struct RoundTrip {
  const char* name;
  UTF16String utf16;
  UTF8String utf8;
};

TEST(UTFConversion, EncodesEveryLengthBothWays) {
  const RoundTrip cases[] = {
      {"empty", u"", Bytes({})},
      {"ascii", u"vxm", Bytes({'v', 'x', 'm'})},
      {"nul inside", UTF16String(u"a\0b", 3), Bytes({'a', 0, 'b'})},
      {"two bytes", u"\u00e9\u07ff", Bytes({0xC3, 0xA9, 0xDF, 0xBF})},
      {"three bytes", u"\u0800\u20ac\uffff", Bytes({0xE0, 0xA0, 0x80, 0xE2, 0x82, 0xAC, 0xEF, 0xBF, 0xBF})},
      {"before surrogates", u"\ud7ff", Bytes({0xED, 0x9F, 0xBF})},
      {"after surrogates", u"\ue000", Bytes({0xEE, 0x80, 0x80})},
      {"first supplementary", u"\U00010000", Bytes({0xF0, 0x90, 0x80, 0x80})},
      {"emoji", u"\U0001F600", Bytes({0xF0, 0x9F, 0x98, 0x80})},
      {"last code point", u"\U0010FFFF", Bytes({0xF4, 0x8F, 0xBF, 0xBF})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UTF16to8(c.utf16), c.utf8) << c.name;
    EXPECT_EQ(UTF8to16(c.utf8), c.utf16) << c.name;
  }
}

TEST(UTFConversion, EveryScalarValueRoundTrips) {
  UTF16String all;
  // Starts at 1 because zero has its own row in the table above; surrogates are skipped since they
  // are not scalar values.
  for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp < 0x10000) {
      all.push_back(static_cast<char16_t>(cp));
    } else {
      // Splits the offset above 0x10000 into two ten-bit halves: U+1F600 leaves 0xF600, giving
      // 0xD83D here and 0xDE00 next.
      all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  EXPECT_EQ(UTF8to16(UTF16to8(all)), all);
}

TEST(UTFConversion, IllFormedUTF16BecomesReplacementCharacters) {
  const UTF8String fffd = Bytes({0xEF, 0xBF, 0xBD});
  EXPECT_EQ(UTF16to8(UTF16String(1, u'\xD800')), fffd);                        // lone high surrogate
  EXPECT_EQ(UTF16to8(UTF16String(1, u'\xDC00')), fffd);                        // lone low surrogate
  EXPECT_EQ(UTF16to8(UTF16String({u'\xDC00', u'\xD800'})), fffd + fffd);       // reversed pair
  EXPECT_EQ(UTF16to8(UTF16String({u'\xD800', u'a'})), fffd + Bytes({'a'}));    // high then not low
}

// A piece is the longest run that could still begin a valid sequence. E2 82 is one such run, so it
// gives one replacement; in E0 80 AF the 80 cannot follow E0, so each byte stands alone and gives
// three.
TEST(UTFConversion, IllFormedUTF8BecomesOneReplacementPerMaximalPiece) {
  const UTF16String r(1, u'\xFFFD');
  struct Case {
    const char* name;
    UTF8String in;
    UTF16String out;
  } cases[] = {
      {"stray continuation", Bytes({0x80}), r},
      {"lead without continuation", Bytes({0xC3, 'a'}), r + u"a"},
      {"truncated at end", Bytes({0xE2, 0x82}), r},
      {"overlong two bytes", Bytes({0xC0, 0xAF}), r + r},
      {"overlong three bytes", Bytes({0xE0, 0x80, 0xAF}), r + r + r},
      {"encoded surrogate", Bytes({0xED, 0xA0, 0x80}), r + r + r},
      {"above U+10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80}), r + r + r + r},
      {"invalid lead", Bytes({0xFF, 'x'}), r + u"x"},
      {"truncated four bytes then ascii", Bytes({0xF0, 0x9F, 0x98, 'z'}), r + u"z"},
  };
  for (const auto& c : cases) EXPECT_EQ(UTF8to16(c.in), c.out) << c.name;
}

}  // namespace
