/*
 * Turns command-line text into checked values and works out picture sizes. The parsers return a
 * complete value or throw through Refuse. Frame lists and times are handled in two stages:
 * ParseFrames and ParseTime need only the text, while ExpandFrames and Ticks later bring in the
 * movie's frame count and the tick rate. The sizing functions get a missing side from Scaled,
 * which rounds it and keeps it in range. Nothing is kept between calls.
 */
#include "vxm/Values.h"

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace vxm {
namespace {

// Marked noreturn because ParseFit ends in this call with no return statement after it.
[[noreturn]] void Refuse(const std::string& reason) { throw std::invalid_argument(reason); }

// A whole number of decimal digits only, no sign, no spaces; `what` names it.
std::int64_t Digits(const std::string& text, const std::string& what, std::int64_t max) {
  // Eighteen digits reach at most 10^18 - 1, under the 64-bit limit of about 9.2 x 10^18, so the
  // sum below cannot overflow. Leading zeros count towards the eighteen.
  if (text.empty() || text.size() > 18) Refuse(what + " wants a whole number, not '" + text + "'");
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') Refuse(what + " wants a whole number, not '" + text + "'");
    value = value * 10 + (c - '0');
  }
  if (value > max) Refuse(what + " is at most " + std::to_string(max) + ", not " + text);
  return value;
}

// Keeps empty parts so that callers can refuse them: "1,,2" gives "1", "" and "2", and an empty
// text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Size ParseSize(const std::string& text) {
  // Only the first x separates: 640x360x2 leaves "360x2" as the height, which Digits refuses, as
  // it does an empty side.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) Refuse("--size wants WxH, such as 640x360, not '" + text + "'");
  Size size;
  size.width = std::int32_t(Digits(text.substr(0, x), "--size width", 65535));
  size.height = std::int32_t(Digits(text.substr(x + 1), "--size height", 65535));
  if (size.width < 1 || size.height < 1) Refuse("--size wants a width and height of 1 or more");
  return size;
}

FrameList ParseFrames(const std::string& text) {
  FrameList list;
  for (const std::string& item : Split(text, ',')) {
    if (item.empty()) Refuse("--frames has an empty item in '" + text + "'");
    const std::size_t dash = item.find('-');
    FrameRange range;
    // With no dash, substr takes the whole item. With a leading dash, as in "-5", this part is
    // empty and Digits refuses it.
    range.first = std::int32_t(Digits(item.substr(0, dash), "--frames", INT32_MAX));
    range.last = range.first;
    if (dash != std::string::npos) {
      const std::string tail = item.substr(dash + 1);
      // "30-" leaves an empty tail and stores -1, so the order check below has to pass over it.
      range.last = tail.empty() ? -1 : std::int32_t(Digits(tail, "--frames", INT32_MAX));
      if (!tail.empty() && range.last < range.first) Refuse("--frames range " + item + " ends before it starts");
    }
    list.push_back(range);
  }
  return list;
}

std::vector<std::int32_t> ExpandFrames(const FrameList& list, std::int32_t frameCount) {
  const std::int32_t last = std::max(frameCount, 1) - 1;
  std::vector<std::int32_t> frames;
  for (const FrameRange& range : list) {
    // Only a start past the end is refused. With 10 frames, "8-20" becomes 8 and 9, while "12" or
    // "12-" throws.
    if (range.first > last) {
      const std::string item = std::to_string(range.first) +
                               (range.last == range.first ? ""
                                : range.last < 0          ? "-"
                                                          : "-" + std::to_string(range.last));
      Refuse("--frames " + item + ": the movie's last frame is " + std::to_string(last) + " (frames count from 0)");
    }
    const std::int64_t end = range.last < 0 ? last : std::min(range.last, last);
    // Checked before the range is added, and against the total so far, so many ranges together
    // cannot pass the cap either. Repeated frames count each time and stay in the list.
    if (frames.size() + std::size_t(end - range.first + 1) > 10000000) Refuse("--frames asks for too many frames");
    // The counter has 64 bits so that stepping past a last frame of INT32_MAX cannot overflow.
    for (std::int64_t f = range.first; f <= end; ++f) frames.push_back(std::int32_t(f));
  }
  return frames;
}

Seconds ParseTime(const std::string& text) {
  const std::string bad = "--time wants a time in seconds of 0 or more, such as 1.5, not '" + text + "'";
  // mantissa digits, a decimal point, and an optional exponent.
  std::size_t i = 0;
  if (i < text.size() && text[i] == '+') ++i;
  if (i < text.size() && text[i] == '-') Refuse("--time cannot be negative ('" + text + "')");
  constexpr std::int64_t kMantissaLimit = 100000000000000000;  // 10^17
  Seconds time;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      // Eighteen significant digits are more than 64-bit ticks resolve, and
      // keep mantissa x ticks per second (at most 2^63) inside 128 bits.
      if (time.mantissa < kMantissaLimit) {
        // "1.5" ends as mantissa 15, exponent -1. Leading zeros leave the mantissa at 0 and use up
        // no precision: "0.001" ends as 1 and -3.
        time.mantissa = time.mantissa * 10 + (c - '0');
        if (point) --time.exponent;
      } else if (!point) {
        ++time.exponent;  // digits past what matters for 64-bit ticks
      }
    } else {
      break;
    }
  }
  if (!digits) Refuse(bad);
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Refuses an exponent with nothing after it, such as "1e" or "1e+".
    if (i >= text.size()) Refuse(bad);
    std::int64_t exponent = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      // Capped at every digit so that a long exponent cannot overflow.
      exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 100000);
    }
    time.exponent += negative ? -exponent : exponent;
  }
  // Whatever stopped the loops above is still unread here, so "1.5s" and "1.2.3" are refused.
  if (i != text.size()) Refuse(bad);
  return time;
}

// With 15 and -1 at 1000 ticks per second, the product 15000 is divided by 10 once and gives 1500.
// Multiplying before dividing keeps the fraction until the end.
std::int64_t Ticks(Seconds time, std::int64_t ticksPerSecond) {
  // ticks = mantissa x ticksPerSecond x 10^exponent, truncated toward zero.
  __int128 ticks = __int128(time.mantissa) * ticksPerSecond;
  const __int128 limit = std::numeric_limits<std::int64_t>::max();
  std::int64_t scale = time.exponent;
  // Stopping at zero matters for speed as well: a mantissa of 0 with a huge exponent ends at once.
  for (; scale > 0 && ticks != 0; --scale) {
    ticks *= 10;
    // Tested after each step, so the value is still far from the 128-bit limit when it saturates.
    if (ticks > limit) return std::numeric_limits<std::int64_t>::max();
  }
  for (; scale < 0 && ticks != 0; ++scale) ticks /= 10;
  if (ticks > limit) return std::numeric_limits<std::int64_t>::max();
  return std::int64_t(ticks);
}

Colour ParseColour(const std::string& text) {
  struct Named {
    const char* name;
    Colour colour;
  };
  static const Named kNames[] = {
      {"black", {0, 0, 0, 255}},       {"white", {255, 255, 255, 255}}, {"grey", {128, 128, 128, 255}},
      {"gray", {128, 128, 128, 255}},  {"red", {255, 0, 0, 255}},       {"green", {0, 128, 0, 255}},
      {"blue", {0, 0, 255, 255}},      {"transparent", {0, 0, 0, 0}},
  };
  // Names are compared exactly, so "Red" is no name; it goes on to the hexadecimal check and fails
  // there on its length.
  for (const Named& n : kNames) {
    if (text == n.name) return n.colour;
  }
  const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  if (hex.size() != 6 && hex.size() != 8) {
    Refuse("--background wants #rrggbb, #rrggbbaa or a colour name, not '" + text + "'");
  }
  // Alpha starts at 255 and stays so when only six digits are given.
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  for (std::size_t k = 0; k < hex.size(); k += 2) {
    // The length is 6 or 8 here, so k + 1 is within the text. The pair "80" gives 8 x 16 + 0 =
    // 128.
    const int high = HexDigit(hex[k]), low = HexDigit(hex[k + 1]);
    if (high < 0 || low < 0) Refuse("--background wants hexadecimal digits, not '" + text + "'");
    bytes[k / 2] = std::uint8_t(high * 16 + low);
  }
  return Colour{bytes[0], bytes[1], bytes[2], bytes[3]};
}

std::vector<float> ParseFloats(const std::string& text, std::size_t count, const std::string& option) {
  const auto parts = Split(text, ',');
  if (parts.size() != count) Refuse(option + " wants " + std::to_string(count) + " comma-separated numbers");
  std::vector<float> values;
  for (const std::string& p : parts) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old value would refuse a
    // good number.
    errno = 0;
    // strtod would skip leading white space, so such an item gets NAN without a call. That leaves
    // end null, which the next line tests before reading through it.
    const double v = p.empty() || std::isspace(static_cast<unsigned char>(p[0])) ? NAN : std::strtod(p.c_str(), &end);
    // The bound of 1e30 lies within float's range, so the narrowing below stays finite.
    if (p.empty() || end == nullptr || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e30 || errno == ERANGE) {
      Refuse(option + " wants finite numbers, not '" + p + "'");
    }
    values.push_back(float(v));
  }
  return values;
}

std::vector<std::int32_t> ParseIntegers(const std::string& text, std::size_t count, const std::string& option) {
  const auto parts = Split(text, ',');
  if (parts.size() != count) Refuse(option + " wants " + std::to_string(count) + " comma-separated whole numbers");
  std::vector<std::int32_t> values;
  for (const std::string& p : parts) {
    // The sign is taken off because Digits accepts none; "--5" still fails on its second dash. The
    // range is symmetric, from -2147483647 to 2147483647.
    const bool negative = !p.empty() && p[0] == '-';
    const std::int64_t v = Digits(negative ? p.substr(1) : p, option, INT32_MAX);
    values.push_back(std::int32_t(negative ? -v : v));
  }
  return values;
}

// Reads the length from the lead byte, then gathers six bits from each following byte. E2 82 AC
// gives 2, then 0x82, then 0x20AC, which is allowed for three bytes.
bool IsValidUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      length = 2, point = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, point = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, point = c & 0x07;
    } else {
      return false;
    }
    // Must come before the inner loop, which would otherwise read past a sequence cut short.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
    static const std::uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kSmallest is indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes need, and
    // is refused.
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Works byte by byte without decoding, so valid text beyond ASCII is escaped too: C3 A9 becomes
// \xc3\xa9.
std::string EscapeBytes(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace vxm

namespace vxm {
namespace {

// Returns value x num / den. Doubling and adding den rounds without fractions: 10 x 9 / 16 is
// 5.625, computed as 196 / 32 = 6. A zero den gives 1, so an empty movie causes no division by
// zero.
std::int32_t Scaled(std::int64_t value, std::int64_t num, std::int64_t den) {
  if (den <= 0) return 1;
  const std::int64_t v = (value * num * 2 + den) / (den * 2);  // rounded to nearest
  return std::int32_t(std::clamp<std::int64_t>(v, 1, 65535));
}

}  // namespace

Size OutputSize(Size movie, Size exact, std::int32_t width, std::int32_t height) {
  if (exact.width > 0) return exact;
  if (width > 0 && height > 0) return Size{width, height};
  if (width > 0) return Size{width, Scaled(width, movie.height, movie.width)};
  if (height > 0) return Size{Scaled(height, movie.width, movie.height), height};
  return movie;
}

Size FitInside(Size movie, Size box) {
  // Compares the two scale factors by cross-multiplying, in 64 bits. A 1920 x 1080 movie in a 400
  // x 400 box gives 432000 <= 768000, so the width decides and the result is 400 x 225.
  if (std::int64_t(box.width) * movie.height <= std::int64_t(box.height) * movie.width) {
    return Size{std::max(box.width, 1), Scaled(box.width, movie.height, movie.width)};
  }
  return Size{Scaled(box.height, movie.width, movie.height), std::max(box.height, 1)};
}

Size Covering(Size movie, Size box) {
  if (movie.width <= 0 || movie.height <= 0) return box;
  // The reverse of FitInside's test: the same movie and box now let the height decide, giving 711
  // x 400.
  if (std::int64_t(box.width) * movie.height >= std::int64_t(box.height) * movie.width) {
    // The max keeps rounding or Scaled's upper clamp from leaving this side shorter than the box.
    return Size{box.width, std::max(Scaled(box.width, movie.height, movie.width), box.height)};
  }
  return Size{std::max(Scaled(box.height, movie.width, movie.height), box.width), box.height};
}

Fit ParseFit(const std::string& text) {
  if (text == "stretch") return Fit::kStretch;
  if (text == "contain") return Fit::kContain;
  if (text == "cover") return Fit::kCover;
  Refuse("--fit wants stretch, contain or cover, not '" + text + "'");
}

// Takes 64-bit sides so that the product of two 32-bit sizes cannot overflow. The "8192 x 8192" in
// the message is plain text and has to change along with kMaxPixels.
void CheckPixelBudget(std::int64_t width, std::int64_t height, const std::string& what) {
  if (width * height <= kMaxPixels) return;
  Refuse(what + " would be " + std::to_string(width) + " x " + std::to_string(height) + ", " +
         std::to_string(width * height) + " pixels: vxm draws at most " + std::to_string(kMaxPixels) +
         " (8192 x 8192)");
}

}  // namespace vxm
