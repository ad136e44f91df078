// What vxm render hands over: frames at sizes up to the movie's drawn as the
// movie's own, and the line it ends with, saying what it wrote where.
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

}  // namespace
