// The command line's values: what is accepted, what it becomes, and what is
// refused.
#include <gtest/gtest.h>

#include <limits>

#include "vxm/OutputTarget.h"
#include "vxm/Values.h"

namespace {

using vxm::Size;

// The whole text has to be a size. Text before or after the numbers refuses it as much as a
// missing half does.
TEST(Values, SizesAreExactAndRefuseJunk) {
  EXPECT_EQ(vxm::ParseSize("640x360").width, 640);
  EXPECT_EQ(vxm::ParseSize("640x360").height, 360);
  // 0x10 reads as a width of 0 and a height of 10, or as hexadecimal, and is refused either way.
  // 65536 is one more than sixteen bits hold, and the leading space is one that strtol would skip.
  for (const char* bad : {"640x480abc", "640", "x480", "0x10", "-5x10", "640x", "65536x10", " 640x480", "6.5x4"}) {
    EXPECT_THROW(vxm::ParseSize(bad), std::invalid_argument) << bad;
  }
}

TEST(Values, FrameListsExpandInOrderAndCutAtTheEnd) {
  // The frames are checked against a movie of ten, so the valid numbers are 0 to 9. An open range
  // such as 8- runs to frame 9, and 9,0 stays in the order written.
  struct Case {
    const char* text;
    std::vector<std::int32_t> frames;
  } cases[] = {
      {"3", {3}},
      {"0-2,5", {0, 1, 2, 5}},
      {"1,3,5", {1, 3, 5}},
      {"8-", {8, 9}},
      {"7-100", {7, 8, 9}},  // a range's end past the last frame is cut there
      {"9,0", {9, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(vxm::ParseFrameList(c.text, 10), c.frames) << c.text;
  // Only a range's end is cut. A single frame 10, or a range that starts at 12, lies outside the
  // movie and is refused, as are a range that runs backwards and a number too big for 32 bits.
  for (const char* bad : {"3x", "", "1,,2", "5-2", "10", "12-", "-3", "1-2-3", "a", "99999999999"}) {
    EXPECT_THROW(vxm::ParseFrameList(bad, 10), std::invalid_argument) << bad;
  }
  EXPECT_EQ(vxm::ParseFrameList("0-", 0), std::vector<std::int32_t>{0});  // a movie of no frames shows frame 0
}

TEST(Values, SecondsBecomeTicksExactly) {
  // Ticks in one second. The number is even, so one and a half seconds is a whole number of ticks,
  // 381024000000.
  constexpr std::int64_t kTicks = 254016000000;
  EXPECT_EQ(vxm::ParseSeconds("1", kTicks), kTicks);
  EXPECT_EQ(vxm::ParseSeconds("1.5", kTicks), kTicks * 3 / 2);
  EXPECT_EQ(vxm::ParseSeconds("0.1", 10), 1);  // no binary rounding: 0.1 s is one tick of ten
  EXPECT_EQ(vxm::ParseSeconds("25e-1", 10), 25);
  EXPECT_EQ(vxm::ParseSeconds("+2", 10), 20);
  EXPECT_EQ(vxm::ParseSeconds(".5", 10), 5);
  // 1e8 seconds would be about 2.5e19 ticks, and 64 signed bits end near 9.2e18.
  EXPECT_EQ(vxm::ParseSeconds("1e8", kTicks), std::numeric_limits<std::int64_t>::max());  // saturates
  EXPECT_EQ(vxm::ParseSeconds("1e99999999", 10), std::numeric_limits<std::int64_t>::max());
  // A time too small for one tick becomes 0 and is not refused.
  EXPECT_EQ(vxm::ParseSeconds("1e-99999", 10), 0);
  // Long digit strings: the value, not an overflow of the arithmetic.
  EXPECT_EQ(vxm::ParseSeconds(std::string(40, '9'), kTicks), std::numeric_limits<std::int64_t>::max());
  // The last digit adds 1e-41 of a second, far less than a tick, so it must neither change the
  // result nor overflow on the way.
  EXPECT_EQ(vxm::ParseSeconds("1." + std::string(40, '0') + "1", kTicks), kTicks);
  // The exact product is 9223372.036..., and the fraction of a tick is dropped.
  EXPECT_EQ(vxm::ParseSeconds("0.000000000001", std::numeric_limits<std::int64_t>::max()), 9223372);
  // strtod would take inf, nan and 0x10 whole and read the number at the front of 1s or 1.2.3, so
  // the grammar here is narrower: decimal digits, no minus sign, and an exponent only with digits
  // on both sides of the e.
  for (const char* bad : {"inf", "nan", "-1", "-0.5", "", "1s", "1e", "1.2.3", "0x10", "e5", "."}) {
    EXPECT_THROW(vxm::ParseSeconds(bad, kTicks), std::invalid_argument) << bad;
  }
}

TEST(Values, ColoursByHexOrName) {
  const auto c = vxm::ParseColour("#336699");
  EXPECT_EQ(c.red, 0x33);
  EXPECT_EQ(c.green, 0x66);
  EXPECT_EQ(c.blue, 0x99);
  // Six digits carry no alpha, so the colour is opaque.
  EXPECT_EQ(c.alpha, 255);
  // With eight digits the alpha comes last, and the # may be left out.
  EXPECT_EQ(vxm::ParseColour("ff000080").alpha, 0x80);
  EXPECT_EQ(vxm::ParseColour("white").green, 255);
  EXPECT_EQ(vxm::ParseColour("transparent").alpha, 0);
  for (const char* bad : {"#12345", "#gg0000", "mauve", "", "#1234567"}) {
    EXPECT_THROW(vxm::ParseColour(bad), std::invalid_argument) << bad;
  }
}

TEST(Values, NumberListsAreCountedAndFinite) {
  EXPECT_EQ(vxm::ParseIntegers("0,-10,200,150", 4, "--rect"), (std::vector<std::int32_t>{0, -10, 200, 150}));
  // 0.5 has an exact binary form, so comparing with == is sound here.
  EXPECT_EQ(vxm::ParseFloats("0.5,0,1", 3, "--t")[0], 0.5f);
  EXPECT_THROW(vxm::ParseIntegers("0,0,1", 4, "--rect"), std::invalid_argument);
  EXPECT_THROW(vxm::ParseIntegers("0,0,1,2.5", 4, "--rect"), std::invalid_argument);
  // 3000000000 is above 2147483647, the largest 32-bit signed value, and must not wrap to a
  // negative one.
  EXPECT_THROW(vxm::ParseIntegers("0,0,1,3000000000", 4, "--rect"), std::invalid_argument);
  EXPECT_THROW(vxm::ParseFloats("1,inf,0", 3, "--t"), std::invalid_argument);
  EXPECT_THROW(vxm::ParseFloats("1,nan,0", 3, "--t"), std::invalid_argument);
  EXPECT_THROW(vxm::ParseFloats("1,2x,0", 3, "--t"), std::invalid_argument);
  // 1e300 is finite as a double but would turn infinite as a float, so the range is checked for
  // the narrower type.
  EXPECT_THROW(vxm::ParseFloats("1,1e300,0", 3, "--t"), std::invalid_argument);
}

TEST(Values, SizesKeepTheMoviesAspect) {
  const Size movie{320, 240};
  auto is = [](Size s, int w, int h) { return s.width == w && s.height == h; };
  // A 0 means that side was not given. With one side given the other follows the movie, 100 wide
  // giving 100 * 240 / 320 = 75 high. With both given they are taken as they are, and the aspect
  // is not kept.
  EXPECT_TRUE(is(vxm::OutputSize(movie, {}, 0, 0), 320, 240));
  EXPECT_TRUE(is(vxm::OutputSize(movie, {}, 640, 0), 640, 480));
  EXPECT_TRUE(is(vxm::OutputSize(movie, {}, 0, 120), 160, 120));
  EXPECT_TRUE(is(vxm::OutputSize(movie, {}, 100, 0), 100, 75));
  EXPECT_TRUE(is(vxm::OutputSize(movie, {}, 100, 100), 100, 100));
  EXPECT_TRUE(is(vxm::OutputSize(movie, {50, 10}, 0, 0), 50, 10));
  // The tighter side decides: 200 / 320 gives 200 x 150 here, and 150 / 240 gives the same size in
  // the next box.
  EXPECT_TRUE(is(vxm::FitInside(movie, {200, 200}), 200, 150));
  EXPECT_TRUE(is(vxm::FitInside(movie, {400, 150}), 200, 150));
  // Scaled by 10 / 1000 the height would be 0.01, so it is held at one pixel.
  EXPECT_TRUE(is(vxm::FitInside(Size{1000, 1}, {10, 10}), 10, 1));
}

TEST(Values, Utf8NamesAreChecked) {
  EXPECT_TRUE(vxm::IsValidUtf8("movie.vxm"));
  EXPECT_TRUE(vxm::IsValidUtf8("f\xc3\xa9te \xe2\x82\xac \xf0\x9f\x8e\xac.vxm"));
  // In order: a byte UTF-8 never uses, a lead byte alone, an overlong slash, a surrogate, a code
  // point above U+10FFFF, and a three-byte sequence cut short.
  for (const char* bad : {"\xff.vxm", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"}) {
    EXPECT_FALSE(vxm::IsValidUtf8(bad)) << vxm::EscapeBytes(bad);
  }
  EXPECT_EQ(vxm::EscapeBytes("a\xffz"), "a\\xffz");
}

TEST(OutputTarget, KindsFromTheValue) {
  using Kind = vxm::OutputTarget::Kind;
  EXPECT_EQ(vxm::ParseOutputTarget("-").kind, Kind::kRaw);
  EXPECT_EQ(vxm::ParseOutputTarget("out").kind, Kind::kFolder);
  EXPECT_EQ(vxm::ParseOutputTarget("x.PNG").kind, Kind::kFile);
  EXPECT_EQ(vxm::ParseOutputTarget("preview.webp").kind, Kind::kWebp);
  EXPECT_EQ(vxm::ParseOutputTarget("f_%d.png").kind, Kind::kPattern);
  EXPECT_EQ(vxm::ParseOutputTarget("").path, ".");
}

TEST(OutputTarget, PatternsNameFilesWithoutPrintf) {
  struct Case {
    const char* pattern;
    std::int64_t number;
    const char* name;
  } cases[] = {
      {"out/frame_%04d.png", 7, "out/frame_0007.png"},
      {"f%d.png", 123, "f123.png"},
      {"f%i.png", 5, "f5.png"},
      {"f%3d.png", 5, "f  5.png"},
      {"f_%02d.png", 12345, "f_12345.png"},
      {"100%%_%03d.png", 4, "100%_004.png"},
  };
  // The width in a pattern is a minimum: 12345 keeps its five digits under %02d, and %3d pads with
  // spaces because no 0 asks for zeros.
  for (const Case& c : cases) EXPECT_EQ(vxm::ParseOutputTarget(c.pattern).FileFor(c.number), c.name) << c.pattern;
  EXPECT_EQ(vxm::ParseOutputTarget("dir").FileFor(12), "dir/frame_00012.png");
  // Anything that would make printf read an argument that is not there.
  for (const char* bad : {"f_%s.png", "f_%d_%d.png", "f_%n.png", "f_%*d.png", "f_%ld.png", "f_%x.png", "f%.png",
                          "f_%99d.png", "f_%-4d.png", "no_number_%%.png", "f_%", "%p"}) {
    // The refusal comes from parsing, before a file is named. A pattern without a number is
    // refused too, since it would give every frame the same name.
    EXPECT_THROW(vxm::ParseOutputTarget(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
