// What vxm render and vxm sheet hand over: frames at sizes up to the movie's
// drawn as the movie's own, the line a render ends with, saying what it
// wrote where, a sheet's rows, and a standard error kept clean.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunVxm.h"

namespace {

using vxmtest::RunVxm;

const std::string kOrbit = std::string(VXM_SAMPLES) + "/orbit.vxm";

TEST(VxmSummary, NamesTheFolderThePatternOrTheOneFile) {
  struct Case {
    const char* frames;
    const char* out;  // below the test's folder
    const char* says;
  } cases[] = {
      {"0-2", "", "wrote 3 frames to %OUT%"},
      {"0-2", "/f_%03d.png", "wrote 3 frames to %OUT%/f_%03d.png (pattern)"},
      {"7", "/one.png", "wrote %OUT%/one.png"},
      // One frame is one file, by its name, whatever named the folder or pattern.
      {"4", "", "wrote %OUT%/frame_00004.png"},
      {"4", "/f_%03d.png", "wrote %OUT%/f_004.png"},
  };
  for (const Case& c : cases) {
    const std::string folder = vxmtest::FreshFolder("summary");
    auto expand = [&](std::string text) {
      const auto at = text.find("%OUT%");
      if (at != std::string::npos) text.replace(at, 5, folder);
      return text;
    };
    const auto run = RunVxm({"render", kOrbit, "--size", "32x24", "--frames", c.frames, "--out", folder + c.out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expand(c.says) + "\n") << c.frames << " " << c.out;
  }
}

// Up to the movie's size on both sides (the movie's own size included), a
// frame comes by time through the host's frame cache and is the frame the
// host buffer gets, byte for byte; only larger sizes go through a scaling
// transform, whose fixed-point camera is close to but not exactly 1 at the
// movie's size.
TEST(VxmRender, FramesUpToTheMoviesSizeAreTheMoviesOwn) {
  for (const char* size : {"320x240", "320x120", "160x240", "100x50"}) {
    const auto cached = RunVxm({"render", kOrbit, "--frames", "0-9", "--size", size, "--out", "-", "-q"});
    const auto into = RunVxm({"render", kOrbit, "--frames", "0-9", "--size", size, "--into", "--out", "-", "-q"});
    ASSERT_EQ(cached.status, 0) << cached.err;
    ASSERT_EQ(into.status, 0) << into.err;
    EXPECT_FALSE(cached.out.empty());
    EXPECT_TRUE(cached.out == into.out) << size;
  }
}

// Rows enough for every cell, and as many columns as cells when there are
// fewer cells than columns: cells of 100 x 100 with 14 pixels of label
// under each, 6 pixels apart and around; the last cell carries its label.
TEST(VxmSheet, RowsAndColumnsHoldEveryCell) {
  struct Case {
    const char* count;
    const char* columns;
    int across, down;
  } cases[] = {{"5", "2", 2, 3}, {"3", "4", 3, 1}, {"7", "3", 3, 3}, {"1", "1", 1, 1}};
  for (const Case& c : cases) {
    const std::string out = vxmtest::FreshFolder("sheet-rows");
    const auto run = RunVxm({"sheet", kOrbit, "--count", c.count, "--columns", c.columns, "--size", "100x100",
                             "--background", "#0000ff", "--out", out + "/sheet.png", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto p = vxmtest::ReadPng(out + "/sheet.png");
    EXPECT_EQ(p.width, c.across * 100 + (c.across + 1) * 6) << c.count << " in " << c.columns;
    ASSERT_EQ(p.height, c.down * 114 + (c.down + 1) * 6) << c.count << " in " << c.columns;
    const int last = std::stoi(c.count) - 1, x0 = 6 + last % c.across * 106, y0 = 6 + last / c.across * 120 + 100;
    int ink = 0;
    for (int y = y0; y < y0 + 14; ++y) {
      for (int x = x0; x < x0 + 100; ++x) ink += p.At(x, y)[0] > 200;
    }
    EXPECT_GT(ink, 20) << c.count << " in " << c.columns;
  }
}

// Standard error is not a terminal here: no progress bar goes there, and
// what vxm wrote is said on standard output.
TEST(VxmProgress, StaysOffAStandardErrorThatIsNoTerminal) {
  const std::string out = vxmtest::FreshFolder("no-progress");
  const std::vector<std::vector<std::string>> runs = {
      {"render", kOrbit, "--size", "32x24", "--frames", "0-3", "--out", out},
      {"sheet", kOrbit, "--count", "3", "--out", out + "/sheet.png"},
  };
  for (const auto& args : runs) {
    const auto run = RunVxm(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << args[0];
    EXPECT_EQ(run.out.rfind("wrote ", 0), 0u) << args[0] << ": " << run.out;
  }
}

// Each bounded option takes both ends of its range and refuses one past
// either: a width or height of 1 to 65535, PNG compression 0 to 9, file
// numbers from 0 to 2^40, 1 to 64 worker processes, a cache of 0 to 2^20 MiB,
// 1 to 10000 sheet cells in rows of 1 to 1000, a sheet up to 65535 pixels a side.
TEST(VxmOptions, BoundedValuesTakeBothEndsOfTheirRange) {
  const std::string out = vxmtest::FreshFolder("bounds");
  const std::string file = out + "/f.png", sheet = out + "/sheet.png";
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"render", kOrbit, "--frames", "0", "--width", "1", "--out", file}, 0},
      {{"render", kOrbit, "--frames", "0", "--height", "1", "--out", file}, 0},
      {{"render", kOrbit, "--frames", "0", "--width", "0", "--out", file}, 2},
      {{"render", kOrbit, "--frames", "0", "--height", "0", "--out", file}, 2},
      {{"render", kOrbit, "--frames", "0", "--width", "65536", "--out", file}, 2},
      {{"render", kOrbit, "--frames", "0", "--height", "65536", "--out", file}, 2},
      {{"render", kOrbit, "--frames", "0", "--size", "32x24", "--png-compression", "0", "--out", file}, 0},
      {{"render", kOrbit, "--frames", "0", "--size", "32x24", "--png-compression", "9", "--out", file}, 0},
      {{"render", kOrbit, "--frames", "0", "--size", "32x24", "--png-compression", "-1", "--out", file}, 2},
      {{"render", kOrbit, "--frames", "0", "--size", "32x24", "--start-number", "0", "--out", out}, 0},
      {{"render", kOrbit, "--frames", "0", "--size", "32x24", "--start-number", "1099511627776", "--out", out}, 0},
      {{"render", kOrbit, "--frames", "0", "--size", "32x24", "--start-number", "1099511627777", "--out", out}, 2},
      {{"render", kOrbit, "--frames", "0", "--size", "32x24", "--start-number", "-1", "--out", out}, 2},
      {{"render", kOrbit, "--frames", "0", "--size", "32x24", "--jobs", "1", "--out", file}, 0},
      {{"render", kOrbit, "--frames", "0", "--size", "32x24", "--jobs", "64", "--out", file}, 0},
      {{"render", kOrbit, "--frames", "0", "--size", "32x24", "--jobs", "0", "--out", file}, 2},
      {{"render", kOrbit, "--frames", "0", "--size", "32x24", "--jobs", "65", "--out", file}, 2},
      {{"render", kOrbit, "--frames", "0", "--size", "32x24", "--cache-mib", "0", "--out", file}, 0},
      {{"render", kOrbit, "--frames", "0", "--size", "32x24", "--cache-mib", "1048576", "--out", file}, 0},
      {{"sheet", kOrbit, "--size", "8x6", "--count", "1", "--columns", "1", "--out", sheet}, 0},
      // 27 cells of 2421 and 28 gaps of 6 are 65535 wide; 27 rows of 2407 + 14 and 28 gaps, 65535 high.
      {{"sheet", kOrbit, "--size", "2421x1", "--count", "27", "--columns", "27", "--out", sheet}, 0},
      {{"sheet", kOrbit, "--size", "2422x1", "--count", "27", "--columns", "27", "--out", sheet}, 2},
      {{"sheet", kOrbit, "--size", "1x2407", "--count", "27", "--columns", "1", "--out", sheet}, 0},
      {{"sheet", kOrbit, "--size", "1x2408", "--count", "27", "--columns", "1", "--out", sheet}, 2},
      {{"sheet", kOrbit, "--size", "8x6", "--count", "10000", "--columns", "1000", "--out", sheet}, 0},
      {{"sheet", kOrbit, "--size", "8x6", "--count", "10001", "--out", sheet}, 2},
      {{"sheet", kOrbit, "--size", "8x6", "--columns", "1001", "--out", sheet}, 2},
      {{"sheet", kOrbit, "--size", "8x6", "--columns", "0", "--out", sheet}, 2},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    std::vector<std::string> args = c.args;
    args.push_back("-q");
    const auto run = RunVxm(args);
    EXPECT_EQ(run.status, c.status) << line << "\n" << run.err;
  }
  // The smallest sizes keep the aspect ratio down to a pixel.
  ASSERT_EQ(RunVxm({"render", kOrbit, "--frames", "0", "--height", "1", "--out", file, "-q"}).status, 0);
  const auto p = vxmtest::ReadPng(file);
  EXPECT_EQ(p.width, 1);
  EXPECT_EQ(p.height, 1);
}

}  // namespace
