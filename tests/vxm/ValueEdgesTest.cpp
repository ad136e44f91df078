// The command line's values and output names at their edges: the largest and
// smallest accepted, the first refused, the exact words of each refusal, and
// the names and rates built from them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "RunVxm.h"
#include "vxm/FrameSink.h"
#include "vxm/OutputTarget.h"
#include "vxm/Values.h"

namespace {

using vxm::Size;

// What a value's refusal says; "" when it is accepted.
std::string Refusal(const std::function<void()>& parse) {
  // Only invalid_argument counts as a refusal; another exception type passes through and fails the
  // test.
  try {
    parse();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "";
}

bool Is(Size s, int w, int h) { return s.width == w && s.height == h; }

// The text is split at the x, so "0x5" is a width of 0 and not a hexadecimal number. Leading zeros
// are allowed, but digits are counted with them: nineteen are refused even where the value is just
// 640. The characters / and : stand directly before 0 and after 9 in ASCII, which catches a digit
// test that is off by one.
TEST(ValueEdges, SizesFromOneToTheLargest) {
  EXPECT_TRUE(Is(vxm::ParseSize("1x1"), 1, 1));
  EXPECT_TRUE(Is(vxm::ParseSize("65535x65535"), 65535, 65535));
  EXPECT_TRUE(Is(vxm::ParseSize("09x90"), 9, 90));
  EXPECT_TRUE(Is(vxm::ParseSize("000000000000000640x1"), 640, 1));  // eighteen digits
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"65536x1", "--size width is at most 65535, not 65536"},
      {"1x65536", "--size height is at most 65535, not 65536"},
      {"0x5", "--size wants a width and height of 1 or more"},
      {"5x0", "--size wants a width and height of 1 or more"},
      {"640", "--size wants WxH, such as 640x360, not '640'"},
      {"0000000000000000640x1", "--size width wants a whole number, not '0000000000000000640'"},  // nineteen
      {"1/x1", "--size width wants a whole number, not '1/'"},
      {"1:x1", "--size width wants a whole number, not '1:'"},
      {"1x", "--size height wants a whole number, not ''"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal([&] { vxm::ParseSize(c.text); }), c.says) << c.text;
}

// Items come out in the order written, so "9-9,5-5" gives 9 and then 5, unsorted. With 10 frames
// the last index is 9, so 10 is the first one refused, and an open range such as "12-" is refused
// for its start. 2147483648 is one more than a 32-bit frame number holds and gets the message
// about the largest number, not the one about the movie's end.
TEST(ValueEdges, FrameListsAtTheMoviesEnd) {
  EXPECT_EQ(vxm::ParseFrameList("0-9", 10), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(vxm::ParseFrameList("9-9,5-5", 10), (std::vector<std::int32_t>{9, 5}));
  EXPECT_EQ(vxm::ParseFrameList("0", 1), std::vector<std::int32_t>{0});
  struct Case {
    const char* text;
    std::int32_t frames;
    const char* says;
  } cases[] = {
      {"10", 10, "--frames 10: the movie's last frame is 9 (frames count from 0)"},
      {"12-", 10, "--frames 12-: the movie's last frame is 9 (frames count from 0)"},
      {"12-15", 10, "--frames 12-15: the movie's last frame is 9 (frames count from 0)"},
      {"1", 1, "--frames 1: the movie's last frame is 0 (frames count from 0)"},
      {"5-2", 10, "--frames range 5-2 ends before it starts"},
      {"1,,2", 10, "--frames has an empty item in '1,,2'"},
      {"2147483648", 10, "--frames is at most 2147483647, not 2147483648"},
      {"3x", 10, "--frames wants a whole number, not '3x'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal([&] { vxm::ParseFrameList(c.text, c.frames); }), c.says) << c.text;
  // Ten million frames at most, in all.
  EXPECT_EQ(vxm::ParseFrameList("0-", 10000000).size(), 10000000u);
  // The range alone is 9999999 frames; 5 brings the total to ten million and 6 goes one over.
  // Repeated frames count again, since 5 and 6 are already in the range.
  EXPECT_EQ(Refusal([] { vxm::ParseFrameList("0-9999998,5,6", 10000000); }), "--frames asks for too many frames");
}

// Times become whole ticks, rounded down: "250e-2" is 2.5 seconds and gives 2 at one tick a
// second, and "0.19" at ten ticks is 1.9 and gives 1. Eighteen digits are kept exactly; the
// nineteenth of "1234567890123456789" counts as 0, hence the result ending in 780.
TEST(ValueEdges, TimesInEveryForm) {
  struct Case {
    const char* text;
    std::int64_t ticksPerSecond, ticks;
  } cases[] = {
      {"1e+2", 1, 100},       {"1E2", 1, 100},     {"2.5e1", 1, 25},    {"250e-2", 1, 2},   {"0.19", 10, 1},
      {"1.99", 1, 1},         {"007", 1, 7},       {"3.", 10, 30},      {"+0", 10, 0},      {"12e0", 1, 12},
      {"123456789012345678", 1, 123456789012345678}, {"1234567890123456789", 1, 1234567890123456780},
      {"0.5e-0", 4, 2},       {"9", 1000000000000000000, 9000000000000000000},
  };
  for (const Case& c : cases) EXPECT_EQ(vxm::ParseSeconds(c.text, c.ticksPerSecond), c.ticks) << c.text;
  // Ten seconds at 10^18 ticks would be 10^19, beyond a signed 64-bit integer, so the result stops
  // at the largest value; the 9 seconds in the table still fit.
  EXPECT_EQ(vxm::ParseSeconds("10", 1000000000000000000), std::numeric_limits<std::int64_t>::max());
  // A minus after a plus is reported as a negative time, not as malformed text.
  EXPECT_EQ(Refusal([] { vxm::ParseTime("+-2"); }), "--time cannot be negative ('+-2')");
  // An exponent sign needs digits after it, and nothing may follow the number.
  EXPECT_EQ(Refusal([] { vxm::ParseTime("1e+"); }), "--time wants a time in seconds of 0 or more, such as 1.5, not '1e+'");
  EXPECT_EQ(Refusal([] { vxm::ParseTime("1x"); }), "--time wants a time in seconds of 0 or more, such as 1.5, not '1x'");
  EXPECT_EQ(Refusal([] { vxm::ParseTime("1e2x"); }), "--time wants a time in seconds of 0 or more, such as 1.5, not '1e2x'");
}

// The # is optional, upper and lower case digits mix freely, and six digits leave alpha at 255.
TEST(ValueEdges, ColoursOfEveryHexDigit) {
  auto bytes = [](const vxm::Colour& c) { return std::vector<int>{c.red, c.green, c.blue, c.alpha}; };
  EXPECT_EQ(bytes(vxm::ParseColour("#09afAF")), (std::vector<int>{0x09, 0xaf, 0xaf, 255}));
  EXPECT_EQ(bytes(vxm::ParseColour("90FAfa00")), (std::vector<int>{0x90, 0xfa, 0xfa, 0}));
  EXPECT_EQ(bytes(vxm::ParseColour("#1b2C3d4E")), (std::vector<int>{0x1b, 0x2c, 0x3d, 0x4e}));
  // These are the ASCII neighbours of the three digit ranges: / and : around 0-9, @ and G around
  // A-F, ` and g around a-f. The last two strings put the bad character at the end of the
  // six-digit and eight-digit forms.
  for (const char* bad : {"#/00000", "#:00000", "#@00000", "#G00000", "#`00000", "#g00000", "#00000/", "#0000000g"}) {
    EXPECT_EQ(Refusal([&] { vxm::ParseColour(bad); }), std::string("--background wants hexadecimal digits, not '") + bad + "'");
  }
  // Seven digits match neither length, so the refusal is about the form and not about a digit.
  EXPECT_EQ(Refusal([] { vxm::ParseColour("#1234567"); }),
            "--background wants #rrggbb, #rrggbbaa or a colour name, not '#1234567'");
}

// Integers are accepted as far as 2147483647 on either side of zero, and "-0" is plain 0.
TEST(ValueEdges, NumberListsAtTheirLimits) {
  EXPECT_EQ(vxm::ParseIntegers("-0,2147483647,-2147483647,9", 4, "--rect"),
            (std::vector<std::int32_t>{0, 2147483647, -2147483647, 9}));
  EXPECT_EQ(Refusal([] { vxm::ParseIntegers("1,2,3", 4, "--rect"); }), "--rect wants 4 comma-separated whole numbers");
  // One minus is taken off as the sign and the refusal quotes what is left, so "--1" is reported
  // as '-1'.
  EXPECT_EQ(Refusal([] { vxm::ParseIntegers("1,2,3,--1", 4, "--rect"); }), "--rect wants a whole number, not '-1'");
  // The bound for floats is 1e30 itself, in both directions, well below what a float can hold.
  EXPECT_EQ(vxm::ParseFloats("1e30,-1e30,-0.25", 3, "--t"), (std::vector<float>{1e30f, -1e30f, -0.25f}));
  EXPECT_EQ(Refusal([] { vxm::ParseFloats("1,2", 3, "--t"); }), "--t wants 3 comma-separated numbers");
  // The bad text is the third item, so the count is right and the item itself is refused, even
  // when empty. Values just over 1e30 get the same words as text that is no number, as do spaces
  // around a digit and 1e-400, which is too small for a double.
  for (const char* bad : {"1.0001e30", "-1.0001e30", " 1", "1 ", "", "1e-400"}) {
    EXPECT_EQ(Refusal([&] { vxm::ParseFloats(std::string("0,0,") + bad, 3, "--t"); }),
              std::string("--t wants finite numbers, not '") + bad + "'");
  }
}

TEST(ValueEdges, Utf8AtEachLengthsEdges) {
  // These are the first and last code points of the encoded lengths, together with the two next to
  // the surrogate gap, U+D7FF and U+E000, and the last code point of all, U+10FFFF.
  for (const char* good : {"\x7f", "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf", "\xee\x80\x80", "\xef\xbf\xbf",
                           "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf", "a\xc3\xa9z"}) {
    EXPECT_TRUE(vxm::IsValidUtf8(good)) << vxm::EscapeBytes(good);
  }
  // In order: a lone continuation byte, three overlong forms, a surrogate, a five-byte form, two
  // lead bytes without a continuation after them, and three sequences cut short by the end of the
  // text.
  for (const char* bad : {"\x80", "\xc1\xbf", "\xe0\x9f\xbf", "\xf0\x8f\xbf\xbf", "\xed\xbf\xbf", "\xf8\x88\x80\x80\x80",
                          "\xc3\x28", "\xc3\xc3", "\xf0\x9f\x8e", "a\xc3", "\xe2\x82\xac\xe2"}) {
    EXPECT_FALSE(vxm::IsValidUtf8(bad)) << vxm::EscapeBytes(bad);
  }
  // The length of 8 is given because the text holds a NUL, where a plain literal would end. Space
  // and ~ are the edges of what stays as it is; other bytes become \x and two lowercase digits,
  // the tab included.
  EXPECT_EQ(vxm::EscapeBytes(std::string("\x1f \x7e\x7f\x80\t\x00\xab", 8)), "\\x1f ~\\x7f\\x80\\x09\\x00\\xab");
}

// A width or height of 0 means that side was not asked for and follows from the movie's ratio: 101
// wide gives 101 x 240 / 320 = 75.75, so 76. The derived side is then held between 1 and 65535, as
// the 1 x 1000 movie shows, where 100 wide would be 100000 high.
TEST(ValueEdges, SizesRoundToTheNearestPixel) {
  const Size movie{320, 240};
  struct Case {
    Size movie;
    int width, height;  // asked
    Size is;
  } cases[] = {
      {movie, 101, 0, {101, 76}},   // 75.75
      {movie, 102, 0, {102, 77}},   // 76.5 rounds up
      {movie, 0, 1, {1, 1}},        // 1.33
      {movie, 0, 2, {3, 2}},        // 2.67
      {movie, 0, 3, {4, 3}},        // 4
      {movie, 65535, 0, {65535, 49151}},
      {Size{1, 1000}, 100, 0, {100, 65535}},  // at most 65535
      {Size{1000, 1}, 1, 0, {1, 1}},          // at least 1
      {Size{0, 0}, 50, 0, {50, 1}},           // a movie of no size
      {Size{0, 0}, 0, 50, {1, 50}},
  };
  for (const Case& c : cases) {
    const Size s = vxm::OutputSize(c.movie, {}, c.width, c.height);
    EXPECT_TRUE(Is(s, c.is.width, c.is.height)) << c.width << "x" << c.height << " is " << s.width << "x" << s.height;
  }
  EXPECT_TRUE(Is(vxm::FitInside(movie, {1, 1}), 1, 1));
  // The tighter side decides: 101 wide needs only 76 of the 1000 rows, while in the next box 77
  // rows allow 102.67 columns, rounded to 103.
  EXPECT_TRUE(Is(vxm::FitInside(movie, {101, 1000}), 101, 76));
  EXPECT_TRUE(Is(vxm::FitInside(movie, {1000, 77}), 103, 77));  // 102.67
  EXPECT_TRUE(Is(vxm::FitInside(movie, {0, 0}), 1, 1));
  // Covering goes the other way, so neither side falls short of the box: 200 wide would be only
  // 150 high, so the height of 200 decides and the width grows to 267.
  EXPECT_TRUE(Is(vxm::Covering(movie, {200, 200}), 267, 200));  // 266.67
  EXPECT_TRUE(Is(vxm::Covering(movie, {400, 150}), 400, 300));
  EXPECT_TRUE(Is(vxm::Covering(movie, {200, 150}), 200, 150));
  EXPECT_TRUE(Is(vxm::Covering(movie, {101, 1}), 101, 76));
  EXPECT_TRUE(Is(vxm::Covering(movie, {1, 77}), 103, 77));
  EXPECT_TRUE(Is(vxm::Covering(Size{1, 2}, {10, 10}), 10, 20));  // a movie a pixel wide
  EXPECT_TRUE(Is(vxm::Covering(Size{2, 1}, {10, 10}), 20, 10));
  // Without a width or a height there is no ratio to keep, and the box comes back unchanged.
  EXPECT_TRUE(Is(vxm::Covering(Size{0, 5}, {7, 9}), 7, 9));
  EXPECT_TRUE(Is(vxm::Covering(Size{5, 0}, {7, 9}), 7, 9));
}

// Fit names match by exact case. The budget is on the product alone: one column of 67108864 pixels
// passes although it is far taller than 65535, while 8193 x 8192 is 8192 pixels over.
TEST(ValueEdges, FitsAndThePixelBudget) {
  EXPECT_EQ(vxm::ParseFit("stretch"), vxm::Fit::kStretch);
  EXPECT_EQ(vxm::ParseFit("contain"), vxm::Fit::kContain);
  EXPECT_EQ(vxm::ParseFit("cover"), vxm::Fit::kCover);
  EXPECT_EQ(Refusal([] { vxm::ParseFit("Cover"); }), "--fit wants stretch, contain or cover, not 'Cover'");
  EXPECT_EQ(Refusal([] { vxm::CheckPixelBudget(8192, 8192, "the frame"); }), "");
  EXPECT_EQ(Refusal([] { vxm::CheckPixelBudget(1, 67108864, "the frame"); }), "");
  EXPECT_EQ(Refusal([] { vxm::CheckPixelBudget(8193, 8192, "the frame"); }),
            "the frame would be 8193 x 8192, 67117056 pixels: vxm draws at most 67108864 (8192 x 8192)");
}

using Kind = vxm::OutputTarget::Kind;

// Answers "" for an accepted name and also for one of kind kUnsupported, since that kind is
// returned and not thrown.
std::string Refused(const std::string& out) {
  try {
    vxm::ParseOutputTarget(out);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "";
}

// Extensions are compared without regard to case, but the one reported for an unsupported name
// keeps the case it was written in. A trailing slash makes a folder whatever the name looks like.
// A frame number anywhere in the path, even in a folder's name, makes a pattern, which then has to
// end in .png: "noext" is a folder, yet "f_%d" is unsupported.
TEST(OutputTargetEdges, KindAndExtensionOfEachName) {
  const std::string folder = vxmtest::FreshFolder("target-kinds");
  // This folder must exist before the table is checked, since a name ending in .png is a folder
  // only if one is found on disk.
  std::filesystem::create_directories(folder + "/looks.png");
  struct Case {
    std::string out;
    Kind kind;
    const char* extension;
  } cases[] = {
      {"X.WebP", Kind::kWebp, ""},
      {"a/b.Png", Kind::kFile, ""},
      {"noext", Kind::kFolder, ""},
      {"dir.png/", Kind::kFolder, ""},
      {folder + "/looks.png", Kind::kFolder, ""},  // a folder by that name is there
      {"clip.TXT", Kind::kUnsupported, ".TXT"},
      {"clip.gif", Kind::kUnsupported, ".gif"},
      {"f_%d.PNG", Kind::kPattern, ""},
      {"%d.png", Kind::kPattern, ""},
      {"s%03d/x.png", Kind::kPattern, ""},
      {"f_%d.jpg", Kind::kUnsupported, ".jpg"},
      {"f_%d", Kind::kUnsupported, ""},
      {"f_%d.png/x", Kind::kUnsupported, ""},
      {"f_%d.Png.webp", Kind::kUnsupported, ".webp"},
      {"f_%d.webp", Kind::kUnsupported, ".webp"},
      {"f_%d.pngs", Kind::kUnsupported, ".pngs"},
  };
  for (const Case& c : cases) {
    const auto t = vxm::ParseOutputTarget(c.out);
    EXPECT_EQ(int(t.kind), int(c.kind)) << c.out;
    EXPECT_EQ(t.extension, c.extension) << c.out;
  }
}

// %i counts as a frame number just like %d, so the two together are one too many, while %% is a
// literal percent sign and counts as none. Three of the patterns end in the middle of a number's
// form, where the parser must stop at the end of the text.
TEST(OutputTargetEdges, PatternsRefusedSayWhy) {
  const std::string only = "may hold only %d, %0Nd or %% (such as frame_%04d.png)";
  struct Case {
    const char* out;
    std::string says;
  } cases[] = {
      {"f_%33d.png", "asks for a width over 32"},
      {"f_%0333d.png", "asks for a width over 32"},
      {"f_%d_%i.png", "holds more than one frame number"},
      {"f_%%.png", "holds no frame number such as %04d"},
      {"f_%", only},
      {"f_%0", only},
      {"f_%12", only},
      {"f_%u.png", only},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Refused(c.out), "--out pattern '" + std::string(c.out) + "' " + c.says) << c.out;
  }
}

// The width is a minimum, filled with spaces or, after a 0, with zeros: 32 makes 31 fill
// characters before the 5, and 123456 stays whole at width 5. Negative numbers are named as 0. A
// folder adds its own five-digit frame name, and a single file ignores the number.
TEST(OutputTargetEdges, FileNamesByNumber) {
  struct Case {
    const char* out;
    std::int64_t number;
    std::string name;
  } cases[] = {
      {"f_%32d.png", 5, "f_" + std::string(31, ' ') + "5.png"},
      {"f_%032d.png", 5, "f_" + std::string(31, '0') + "5.png"},
      {"f_%0d.png", 5, "f_5.png"},
      {"f_%05i.png", 123456, "f_123456.png"},
      {"%d%%.png", 9, "9%.png"},
      {"f_%d.png", -3, "f_0.png"},
      {"f_%d.png", 9223372036854775807, "f_9223372036854775807.png"},
      {"dir/", 12, "dir/frame_00012.png"},
      {"dir", -1, "dir/frame_00000.png"},
      {"dir", 123456, "dir/frame_123456.png"},
      {"", 0, "./frame_00000.png"},
      {"one.png", 8, "one.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(vxm::ParseOutputTarget(c.out).FileFor(c.number), c.name) << c.out;
}

// Into a buffer: the whole name and its NUL, or false; never a byte past the
// buffer's end, and always a NUL inside it.
TEST(OutputTargetEdges, ANameIntoABufferFitsWholeOrNotAtAll) {
  for (const char* out : {"dir/", "dir", "f_%05d.png", "one.png", "s%d/x.png"}) {
    const auto target = vxm::ParseOutputTarget(out);
    const std::string whole = target.FileFor(42);
    char buffer[64];
    // The last round has room for the name and its NUL and is the only one that may succeed:
    // "one.png" has 7 characters, so 7 fails and 8 fits.
    for (std::size_t capacity = 0; capacity <= whole.size() + 1; ++capacity) {
      // The fill gives the byte just past the capacity a known value, so the last check of the
      // round sees a write there.
      std::memset(buffer, 'x', sizeof buffer);
      const bool fits = target.FileFor(42, buffer, capacity);
      EXPECT_EQ(fits, capacity == whole.size() + 1) << out << " into " << capacity;
      if (fits) {
        EXPECT_EQ(std::string(buffer), whole) << out;
      }
      // With a capacity of 0 nothing may be written, so there is no NUL and strlen would run off
      // the end of the fill.
      if (capacity > 0) {
        EXPECT_LT(std::strlen(buffer), capacity) << out << " into " << capacity;
      }
      EXPECT_EQ(buffer[capacity], 'x') << out << ": written past " << capacity;
    }
  }
}

// The movie's own folder and its last extension are dropped, and the result is looked up in the
// current folder, which is why the test moves into a fresh one. An existing folder of that name is
// used as it is, but a file in the way, here "clip", adds "_frames". Paths that leave no usable
// name give "frames".
TEST(OutputTargetEdges, TheDefaultFolderIsTheMoviesName) {
  const std::string folder = vxmtest::FreshFolder("default-folder");
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  std::ofstream("clip") << "x";
  std::filesystem::create_directories("shown");
  EXPECT_EQ(vxm::DefaultOutputFolder("movies/orbit.vxm"), "orbit");
  EXPECT_EQ(vxm::DefaultOutputFolder("a.b.vxm"), "a.b");
  EXPECT_EQ(vxm::DefaultOutputFolder("shown.vxm"), "shown");
  EXPECT_EQ(vxm::DefaultOutputFolder("elsewhere/clip.vxm"), "clip_frames");  // not the file here
  EXPECT_EQ(vxm::DefaultOutputFolder(""), "frames");
  EXPECT_EQ(vxm::DefaultOutputFolder("movies/.."), "frames");
  EXPECT_EQ(vxm::DefaultOutputFolder("movies/."), "frames");
  EXPECT_EQ(vxm::DefaultOutputFolder("movies/"), "frames");
  // The current folder belongs to the whole process, so it is put back for the tests that run
  // after this one.
  std::filesystem::current_path(here);
}


// The rate as ffmpeg takes it: a whole number, a decimal of up to three
// places, else a fraction in lowest terms; 20 where the movie has none.
TEST(ValueEdges, RatesForFfmpeg) {
  // The rate is unitsPerSecond / unitsPerFrame: 48 / 2 is 24, and 2 / 2000 is 0.001, which just
  // fits in three places. 3 / 2000 is 0.0015 and needs a fourth, so it stays a fraction, and 10 /
  // 30 is reduced to 1/3. Zero or a negative number on either side counts as having no rate.
  struct Case {
    int unitsPerSecond, unitsPerFrame;
    const char* rate;
  } cases[] = {
      {24, 1, "24"},      {48, 2, "24"},        {1000, 1, "1000"},  {25, 2, "12.5"},   {7, 10, "0.7"},
      {1, 4, "0.25"},     {3, 20, "0.15"},      {1, 8, "0.125"},    {123, 40, "3.075"}, {1, 1000, "0.001"},
      {2, 2000, "0.001"}, {30000, 1001, "30000/1001"}, {1, 3, "1/3"}, {10, 30, "1/3"}, {3, 2000, "3/2000"},
      {0, 1, "20"},       {5, 0, "20"},         {-5, 1, "20"},      {5, -1, "20"},
  };
  for (const Case& c : cases) {
    host::ClipInfo clip;
    clip.unitsPerSecond = c.unitsPerSecond, clip.unitsPerFrame = c.unitsPerFrame;
    EXPECT_EQ(vxm::RateForFfmpeg(clip), c.rate) << c.unitsPerSecond << "/" << c.unitsPerFrame;
  }
}

}  // namespace
