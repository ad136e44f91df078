#pragma once
// The values a person types on vxm's command line, parsed strictly: a value
// with trailing junk, out of range or of the wrong shape is refused with a
// one-line reason (std::invalid_argument).
#include <cstdint>
#include <string>
#include <vector>

namespace vxm {

struct Size {
  std::int32_t width = 0, height = 0;
};

// "WxH" with whole numbers from 1 to 65535.
Size ParseSize(const std::string& text);

// "0-9,20,30-": single frames, closed ranges and a range open to the end, in
// the order given. Parsing checks the form; expanding against a movie of
// `frameCount` frames (at least one) cuts a range's end past the last frame
// there and refuses a frame or a range start past it.
struct FrameRange {
  std::int32_t first = 0;
  std::int32_t last = -1;  // -1: to the movie's end
};
using FrameList = std::vector<FrameRange>;
FrameList ParseFrames(const std::string& text);
std::vector<std::int32_t> ExpandFrames(const FrameList& list, std::int32_t frameCount);
inline std::vector<std::int32_t> ParseFrameList(const std::string& text, std::int32_t frameCount) {
  return ExpandFrames(ParseFrames(text), frameCount);
}

// A time in seconds as a decimal number ("1.5", "2", "1e3"): exactly
// mantissa x 10^exponent, converted to host ticks in integer arithmetic.
// Negative, infinite and NaN times are refused; a time beyond what 64 bits
// of ticks hold saturates.
struct Seconds {
  std::int64_t mantissa = 0, exponent = 0;
};
Seconds ParseTime(const std::string& text);
std::int64_t Ticks(Seconds time, std::int64_t ticksPerSecond);
inline std::int64_t ParseSeconds(const std::string& text, std::int64_t ticksPerSecond) {
  return Ticks(ParseTime(text), ticksPerSecond);
}

// "#rrggbb", "#rrggbbaa" (the "#" may be left out) or one of a few names
// (black, white, grey/gray, red, green, blue, transparent).
struct Colour {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};
Colour ParseColour(const std::string& text);

// `count` comma-separated numbers ("1,0,0"). Integers must be whole and in
// the range of 32 bits; floats finite.
std::vector<float> ParseFloats(const std::string& text, std::size_t count, const std::string& option);
std::vector<std::int32_t> ParseIntegers(const std::string& text, std::size_t count, const std::string& option);

// Whether `text` is well-formed UTF-8, and a printable form of it with every
// byte of a bad sequence shown as \xNN.
bool IsValidUtf8(const std::string& text);
std::string EscapeBytes(const std::string& text);

}  // namespace vxm

namespace vxm {

// The output size from --size (exact), or --width and/or --height: one alone
// keeps the movie's aspect ratio. Zero means not given; none gives the movie's.
Size OutputSize(Size movie, Size exact, std::int32_t width, std::int32_t height);

// The largest size of the movie's aspect ratio inside `box`, at least 1 x 1.
Size FitInside(Size movie, Size box);
// The smallest size of the movie's aspect ratio that covers `box`.
Size Covering(Size movie, Size box);

// How a movie fills an output size of another aspect ratio: stretched to it,
// contained in it with transparent bars (what melt does), or covering it
// with its overflow cut off, centred.
enum class Fit { kStretch, kContain, kCover };
Fit ParseFit(const std::string& text);  // "stretch", "contain" or "cover"

// The most pixels vxm draws in one frame or one contact sheet: 8192 x 8192,
// 256 MiB of pixels, of which a render holds a few copies at once.
inline constexpr std::int64_t kMaxPixels = std::int64_t(8192) * 8192;
// Refuses (std::invalid_argument) a picture of `size` over the budget, naming `what`.
void CheckPixelBudget(std::int64_t width, std::int64_t height, const std::string& what);

}  // namespace vxm
