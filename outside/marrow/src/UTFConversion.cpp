/*
 * Decodes one encoding into code points and appends them in the other, replacing ill-formed pieces
 * instead of failing. UTF16to8 looks at most one unit ahead for a surrogate pair; UTF8to16 takes
 * the length and the second byte's range from the lead byte, then checks the following bytes in
 * turn. The Append helpers check nothing, so their callers must pass valid code points.
 */
#include "marrow/utility/UTFConversion.h"

namespace marrow::utility {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUTF8(UTF8String& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(UTF8Char(cp));
  } else if (cp < 0x800) {
    out.push_back(UTF8Char(0xC0 | (cp >> 6)));
    out.push_back(UTF8Char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC: its top 4 bits, middle 6 and low 6 each go behind a marker.
    out.push_back(UTF8Char(0xE0 | (cp >> 12)));
    out.push_back(UTF8Char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(UTF8Char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(UTF8Char(0xF0 | (cp >> 18)));
    out.push_back(UTF8Char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(UTF8Char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(UTF8Char(0x80 | (cp & 0x3F)));
  }
}

void AppendUTF16(UTF16String& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(UTF16Char(cp));
  } else {
    // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
    // DE00.
    cp -= 0x10000;
    out.push_back(UTF16Char(0xD800 | (cp >> 10)));
    out.push_back(UTF16Char(0xDC00 | (cp & 0x3FF)));
  }
}

bool IsContinuation(UTF8Char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

UTF8String UTF16to8(const UTF16String& text) {
  UTF8String out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      // Skips the low surrogate, which would otherwise be replaced as a lone one on the next turn.
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUTF8(out, kReplacement);
    } else {
      AppendUTF8(out, unit);
    }
  }
  return out;
}

UTF16String UTF8to16(const UTF8String& text) {
  UTF16String out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const UTF8Char lead = text[i];
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    int length = 0;
    char32_t cp = 0;
    // Bounds of the second byte follow the well-formed table of Unicode 3.9,
    // so overlong forms, surrogates and values past U+10FFFF are refused at
    // the earliest byte.
    UTF8Char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      // 80 to BF cannot lead, and C0, C1 and F5 upwards occur in no well-formed text, so each such
      // byte is replaced singly.
      out.push_back(UTF16Char(kReplacement));
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool wellFormed = true;
    for (int k = 1; k < length; ++k, ++j) {
      const UTF8Char lo = k == 1 ? low : 0x80;
      const UTF8Char hi = k == 1 ? high : 0xBF;
      if (j >= text.size() || text[j] < lo || text[j] > hi || !IsContinuation(text[j])) {
        wellFormed = false;
        break;
      }
      cp = (cp << 6) | (text[j] & 0x3F);
    }
    if (wellFormed) {
      AppendUTF16(out, cp);
    } else {
      out.push_back(UTF16Char(kReplacement));
    }
    // For E2 82 41, j stops at 41, giving U+FFFD and then 'A'. As j is at least i + 1, the loop
    // always advances.
    i = j;  // the maximal ill-formed prefix is consumed, the offending byte is not
  }
  return out;
}

}  // namespace marrow::utility
