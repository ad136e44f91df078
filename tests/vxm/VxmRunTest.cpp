// The vxm command run as a person runs it: what it writes, checked by
// content, and how it answers mistakes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RunVxm.h"
#include "support/Containers.h"
#include "support/PictureExport.h"
#include "support/TempMovie.h"

namespace {

using testsupport::TempMovie;
using vxmtest::ReadPng;
using vxmtest::RunVxm;

// The tests below count on this sample being 320x240, 48 frames at 24 a second, so two seconds
// long with 47 as its last frame. Another sample in its place would change the expected names,
// byte counts and messages.
const std::string kOrbit = std::string(VXM_SAMPLES) + "/orbit.vxm";

// Pastes its arguments into the JSON text without checking or escaping them, so a test can also
// write a movie with odd content. The shapes are the inside of the array: several need commas
// between them, and an empty string gives an empty array. The rate is text, so "23.976" reaches
// the file digit for digit instead of through a floating-point conversion.
std::string Movie(int width, int height, int frames, const std::string& shapes, const std::string& rate = "10") {
  return R"({"format":"vxm","version":1,"width":)" + std::to_string(width) + R"(,"height":)" + std::to_string(height) +
         R"(,"frameRate":)" + rate + R"(,"frameCount":)" + std::to_string(frames) + R"(,"shapes":[)" + shapes + "]}";
}

// One keyframe at frame 0 sets the position, so the rectangle stands still for the whole movie.
// std::to_string writes a double with six decimals: an alpha of 0.5 becomes 0.500000 in the file.
std::string Rect(int x, int y, int w, int h, const std::string& fill, double alpha = 1) {
  return R"({"type":"rect","width":)" + std::to_string(w) + R"(,"height":)" + std::to_string(h) + R"(,"fill":")" +
         fill + R"(","fillAlpha":)" + std::to_string(alpha) + R"(,"keyframes":[{"frame":0,"x":)" +
         std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}]}";
}

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // A directory iterator gives its entries in no particular order, so they are sorted here.
  // Expected lists compared with the result must be sorted too.
  std::sort(names.begin(), names.end());
  return names;
}

// The picture's own channel count decides how many values are compared, so wanted needs at least
// that many: three do for an RGB picture, and a fourth is not looked at there. The default
// tolerance leaves room for rounding where alpha is mixed; solid colours are checked with 0.
void ExpectPixel(const vxmtest::PngImage& p, int x, int y, std::vector<int> wanted, int tolerance = 2) {
  // These two stop the helper before At reads outside the picture. An ASSERT returns from this
  // function alone, so the test that called it is marked as failed but goes on.
  ASSERT_GT(p.width, x);
  ASSERT_GT(p.height, y);
  for (int c = 0; c < p.channels; ++c) {
    EXPECT_NEAR(p.At(x, y)[c], wanted[std::size_t(c)], tolerance) << "pixel " << x << "," << y << " channel " << c;
  }
}

// Half-transparent red on the left half, opaque blue on the right.
const TempMovie& TwoColours() {
  // Made at the first call and kept until the program ends, so the tests that share it can use its
  // path at any time. Columns 0 to 9 are red and 10 to 19 blue, which is why the tests probe x = 5
  // and x = 15, well away from the seam.
  static TempMovie movie(Movie(20, 10, 3, Rect(0, 0, 10, 10, "#ff0000", 0.5) + "," + Rect(10, 0, 10, 10, "#0000ff")));
  return movie;
}

TEST(VxmRender, PngHoldsStraightAlphaInRgbaOrder) {
  const std::string out = vxmtest::FreshFolder("straight");
  ASSERT_EQ(RunVxm({"render", TwoColours().Path(), "--frames", "1", "--out", out}).status, 0);
  const auto p = ReadPng(out + "/frame_00001.png");
  ASSERT_EQ(p.channels, 4);
  // Half of 255 is 127.5, so alpha comes out near 128. Red has to stay at 255: premultiplied
  // pixels would hold about 128 there. The blue pixel on the next line would show red and blue
  // exchanged.
  ExpectPixel(p, 5, 5, {255, 0, 0, 128});
  ExpectPixel(p, 15, 5, {0, 0, 255, 255}, 0);
}

TEST(VxmRender, BackgroundGivesOpaqueRgb) {
  const std::string out = vxmtest::FreshFolder("background");
  ASSERT_EQ(RunVxm({"render", TwoColours().Path(), "--frames", "0", "--background", "white", "--out", out}).status, 0);
  const auto p = ReadPng(out + "/frame_00000.png");
  // With a background the alpha is already mixed in, so the file has three channels. Red at 0.5
  // over white keeps 255 in red and gives 0 × 0.5 + 255 × 0.5 = 127.5 in green and blue, which 127
  // with the tolerance of 2 covers.
  ASSERT_EQ(p.channels, 3);
  ExpectPixel(p, 5, 5, {255, 127, 127});
  ExpectPixel(p, 15, 5, {0, 0, 255}, 0);
}

TEST(VxmRender, EveryPathDeliversRowsUpright) {
  // Red over the top half only.
  const TempMovie movie(Movie(20, 20, 1, Rect(0, 0, 20, 10, "#ff0000")));
  // Each entry is added to the same basic command. The matrix is the identity and the rectangle
  // covers the whole 20x20 stage, so the transform must leave the picture where the other ways put
  // it, and one expectation serves for them all.
  const std::vector<std::vector<std::string>> paths = {
      {},                                                                              // the frame cache
      {"--into"},                                                                      // a host buffer
      {"--into", "--transform", "1,0,0,0,1,0,0,0,1", "--rect", "0,0,20,20"},           // a transform
      {"--size", "60x60"},                                                             // an upscale
  };
  for (const auto& extra : paths) {
    const std::string out = vxmtest::FreshFolder("upright");
    // A plain file name without a number pattern works here because the movie has a single frame.
    // With the 48 frames of the orbit sample the same kind of name is refused, as the error cases
    // further down show.
    std::vector<std::string> args = {"render", movie.Path(), "--out", out + "/f.png"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = RunVxm(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto p = ReadPng(out + "/f.png");
    ASSERT_GT(p.width, 0);
    // The probes are fractions of the height, so they fit both sizes: rows 2 and 18 of 20, or 6
    // and 54 of 60. Rows delivered bottom up would exchange the red and the empty one and fail
    // both checks.
    ExpectPixel(p, p.width / 2, p.height / 10, {255, 0, 0, 255}, 0);
    ExpectPixel(p, p.width / 2, p.height * 9 / 10, {0, 0, 0, 0}, 0);
  }
}

TEST(VxmRender, AnUpscaleKeepsEdgesSharp) {
  // Ten times the size puts the edges at x = 10 × 10 = 100 and 30 × 10 = 300, exactly between two
  // pixels. Stretching the small picture with smoothing would spread each edge over several
  // columns.
  const TempMovie movie(Movie(40, 40, 1, Rect(10, 0, 20, 40, "#ffffff")));
  const std::string out = vxmtest::FreshFolder("upscale");
  ASSERT_EQ(RunVxm({"render", movie.Path(), "--width", "400", "--out", out + "/big.png"}).status, 0);
  const auto p = ReadPng(out + "/big.png");
  ASSERT_EQ(p.width, 400);
  ASSERT_EQ(p.height, 400);  // the height follows the aspect ratio
  int blurred = 0;
  for (int x = 0; x < 400; ++x) {
    const int a = p.At(x, 200)[3];
    // Adds one for a pixel that is neither empty nor solid along row 200. Both edges cross that
    // row, so the limit of 4 allows two such pixels per edge.
    blurred += a > 0 && a < 255;
  }
  EXPECT_LE(blurred, 4) << "the two edges spread over more than a pixel each";
  // Column 99 is the last one left of the edge at 100, and 101 lies one inside it. Column 100
  // itself is left to the count above, which tolerates a partly covered pixel.
  ExpectPixel(p, 99, 200, {0, 0, 0, 0}, 0);
  ExpectPixel(p, 101, 200, {255, 255, 255, 255}, 0);
}

TEST(VxmRender, FileNamesFollowFolderPatternAndStartNumber) {
  // The names are the full content of the folder in sorted order, so a file too many fails as
  // surely as a missing one. "45-" runs to the last frame, 47, and --start-number 1 then counts
  // the files as 1, 2, 3 in place of the frame numbers. A time of 1.0 s at 24 a second is frame
  // 24.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> names;
  } cases[] = {
      {{"--frames", "2,4"}, {"frame_00002.png", "frame_00004.png"}},
      {{"--frames", "0-1", "--out", "%OUT%/f_%03d.png"}, {"f_000.png", "f_001.png"}},
      {{"--frames", "45-", "--out", "%OUT%/f%d.png", "--start-number", "1"}, {"f1.png", "f2.png", "f3.png"}},
      {{"--frames", "7", "--out", "%OUT%/one.png"}, {"one.png"}},
      {{"--time", "1.0"}, {"frame_00024.png"}},
      {{"--time", "1e8"}, {"frame_00047.png"}},  // past the end: the last frame, by its number
  };
  for (const Case& c : cases) {
    // The folder is known only once the case runs, so the table holds %OUT% where its path
    // belongs.
    const std::string out = vxmtest::FreshFolder("names");
    std::vector<std::string> args = {"render", kOrbit, "--size", "32x24"};
    // Without a name of its own a case writes into the bare folder, which brings out the default
    // names with a five-digit frame number.
    if (std::find(c.args.begin(), c.args.end(), "--out") == c.args.end()) args.insert(args.end(), {"--out", out});
    for (std::string a : c.args) {
      const auto at = a.find("%OUT%");
      if (at != std::string::npos) a.replace(at, 5, out);
      args.push_back(a);
    }
    const auto run = RunVxm(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // The message reads the first two arguments by index, so a case needs at least two.
    EXPECT_EQ(Files(out), c.names) << c.args[0] << " " << c.args[1];
  }
}

// An export with its picture in a folder beside it renders as its dotLottie
// and its Telegram sticker do, the picture where it belongs.
TEST(VxmRender, APictureBesideInsideOrEmbeddedRendersAlike) {
  using testsupport::PictureExport;
  const PictureExport exported;
  // Keeps the output of the first path, the plain JSON, as the measure for the two containers.
  std::string first;
  for (const std::string& path : {exported.json, exported.lottie, exported.tgs}) {
    SCOPED_TRACE(path);
    const auto run = RunVxm({"render", path, "--frames", "0,9", "--out", "-", "--pix-fmt", "bgra", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t frameBytes = std::size_t(PictureExport::kWidth) * PictureExport::kHeight * 4;
    // Two frames were asked for, at four bytes a pixel. The exact size also makes the reads below
    // stay inside the output.
    ASSERT_EQ(run.out.size(), 2 * frameBytes);
    // The offset counts from the start of the output, so the known pixels are those of frame 0.
    // Frame 9 is covered by the comparison between the three files at the end of the loop.
    for (const auto& known : PictureExport::kKnown) {
      std::uint32_t pixel = 0;  // straight BGRA read as 0xAARRGGBB
      // Copying the bytes avoids reading them through a pointer of another type and alignment. On
      // a little-endian machine the bytes B, G, R, A become the number 0xAARRGGBB.
      std::memcpy(&pixel, run.out.data() + (std::size_t(known.y) * PictureExport::kWidth + std::size_t(known.x)) * 4, 4);
      if (known.colour == 0) pixel &= 0xFF000000u;  // straight alpha keeps any colour under alpha 0
      EXPECT_TRUE(PictureExport::Near(pixel, known.colour)) << std::hex << pixel << " at " << std::dec << known.x;
    }
    if (first.empty()) first = run.out;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print two long binary strings on a
    // mismatch.
    EXPECT_TRUE(run.out == first);
  }
}

// Asking for a time beyond the end is answered with the last frame and a remark on the error
// stream. The second run shows that -q silences the remark.
TEST(VxmRender, TimePastTheEndSaysSo) {
  const std::string out = vxmtest::FreshFolder("late");
  const auto run = RunVxm({"render", kOrbit, "--time", "1e8", "--size", "32x24", "--out", out});
  EXPECT_NE(run.err.find("past the movie's end"), std::string::npos) << run.err;
  EXPECT_EQ(RunVxm({"render", kOrbit, "--time", "1e8", "-q", "--size", "32x24", "--out", out}).err, "");
}

TEST(VxmRender, RawPipeCarriesEveryFrameInTheNamedOrder) {
  const auto bgra = RunVxm({"render", kOrbit, "--frames", "0-4", "--out", "-"});
  ASSERT_EQ(bgra.status, 0) << bgra.err;
  // Both ends of the range count, so 0-4 is five frames, and the pipe holds their pixels and
  // nothing else: 320 × 240 × 4 × 5 = 1 536 000 bytes. A header or a line of text among them would
  // change the size.
  EXPECT_EQ(bgra.out.size(), std::size_t(320) * 240 * 4 * 5);
  EXPECT_EQ(bgra.err.find("wrote") != std::string::npos, true);  // the summary stays off the pipe
  const auto rgba = RunVxm({"render", TwoColours().Path(), "--frames", "0", "--out", "-", "--pix-fmt", "rgba", "-q"});
  // Has to hold before the pointers below are formed, since they reach into the output at fixed
  // offsets.
  ASSERT_EQ(rgba.out.size(), std::size_t(20) * 10 * 4);
  // Pixels lie row after row without padding, so row 5, column 15 of a picture 20 wide starts at
  // byte (5 × 20 + 15) × 4 = 460. Blue last before the alpha tells RGBA from BGRA.
  const auto* blue = reinterpret_cast<const std::uint8_t*>(rgba.out.data()) + (5 * 20 + 15) * 4;
  EXPECT_EQ(std::vector<int>(blue, blue + 4), (std::vector<int>{0, 0, 255, 255}));
  const auto* red = reinterpret_cast<const std::uint8_t*>(rgba.out.data()) + (5 * 20 + 5) * 4;
  EXPECT_NEAR(red[0], 255, 2);  // straight, not premultiplied
  EXPECT_NEAR(red[3], 128, 2);
  EXPECT_EQ(rgba.err, "");
}

TEST(VxmRender, AnimatedWebpHasTheMoviesFramesAndTiming) {
  const std::string out = vxmtest::FreshFolder("webp");
  // The ending of the output name is what asks for an animation here. Halving the width from 320
  // to 160 makes the height follow from 240 to 120.
  const auto run = RunVxm({"render", kOrbit, "--width", "160", "--out", out + "/preview.webp"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto animation = vxmtest::ReadWebp(out + "/preview.webp");
  ASSERT_TRUE(animation.ok);
  EXPECT_EQ(animation.width, 160);
  EXPECT_EQ(animation.height, 120);
  EXPECT_EQ(animation.frames, 48);
  ASSERT_FALSE(animation.timestamps.empty());
  // The last timestamp is where the animation ends, 48 ÷ 24 = 2 s. The tolerance of 24 ms is less
  // than one frame, which lasts about 42 ms, so a frame lost from the timing would show.
  EXPECT_NEAR(animation.timestamps.back(), 2000, 24);  // 48 frames at 24 a second
}

// 240 frames at 23.976 end at ceil(240 000 ÷ 23.976) = 10 011 ms (10 013 at 23.97).
TEST(VxmRender, WebpTimingFollowsARateOfThreeDecimals) {
  // A square that moves out of the stage: an animation, not one still frame.
  const TempMovie movie(Movie(8, 8, 240,
                              R"({"type":"rect","width":4,"height":4,"fill":"#ff0000","keyframes":[{"frame":0,"x":0},
                                {"frame":239,"x":-239}]})",
                              "23.976"));
  const std::string out = vxmtest::FreshFolder("webp-23976");
  const auto run = RunVxm({"render", movie.Path(), "--out", out + "/preview.webp"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto animation = vxmtest::ReadWebp(out + "/preview.webp");
  ASSERT_TRUE(animation.ok);
  ASSERT_FALSE(animation.timestamps.empty());
  // Compared without a tolerance, because a rate cut to two decimals would end only 2 ms later.
  // The square leaves the stage long before frame 239, so the time of the empty frames at the end
  // has to be counted as well.
  EXPECT_EQ(animation.timestamps.back(), 10011);
}

TEST(VxmSheet, CellsKeepTheAspectAndCarryLabels) {
  const std::string out = vxmtest::FreshFolder("sheet");
  const auto run = RunVxm({"sheet", kOrbit, "--count", "4", "--columns", "2", "--size", "100x100", "--background",
                           "#0000ff", "--out", out + "/sheet.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto p = ReadPng(out + "/sheet.png");
  // Two columns of 100 with a gap of 6 before, between and after them make 218. Four cells in two
  // columns need two rows, each with a label strip of 14 below its box: 2 × 114 + 18 = 246.
  ASSERT_EQ(p.width, 2 * 100 + 3 * 6);
  ASSERT_EQ(p.height, 2 * (100 + 14) + 3 * 6);
  // A 4:3 frame in a square box: bands of background above and below it.
  ExpectPixel(p, 56, 6 + 5, {0, 0, 255, 255}, 0);
  // The first box starts at (6, 6) and x = 56 is its middle. A 4:3 frame 100 wide is 75 high,
  // which leaves about 12 rows above and below, so rows 5 and 94 of the box are both background.
  ExpectPixel(p, 56, 6 + 94, {0, 0, 255, 255}, 0);
  int ink = 0;  // the label under the first cell is light on the dark blue
  for (int y = 6 + 100; y < 6 + 114; ++y) {
    // Counts on the red channel, which is 0 in the background, so the blue around the letters adds
    // nothing. The columns are those of the first box, and the strip begins right below it.
    for (int x = 6; x < 106; ++x) ink += p.At(x, y)[0] > 200;
  }
  EXPECT_GT(ink, 20);
}

TEST(VxmInfo, JsonCarriesTheClip) {
  // The answer comes on the output stream as pure JSON: any other text there would make the parser
  // throw. The status is asserted first so that a failed run shows its message instead.
  const auto run = RunVxm({"info", "--json", kOrbit});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto facts = nlohmann::json::parse(run.out);
  EXPECT_EQ(facts["width"], 320);
  EXPECT_EQ(facts["height"], 240);
  EXPECT_EQ(facts["frames"], 48);
  EXPECT_EQ(facts["frameRate"], 24.0);
  EXPECT_EQ(facts["duration"], 2.0);
  EXPECT_EQ(facts["still"], false);
  EXPECT_EQ(facts["pixelFormat"], "bgra");
  EXPECT_EQ(facts["format"]["extension"], "vxm");
  EXPECT_EQ(facts["dialect"], "VXM");
  // A movie without a name still has the member in the JSON, as an empty string. The text form
  // leaves the line out instead, which a later test checks.
  EXPECT_EQ(facts["name"], "");
  const auto still = nlohmann::json::parse(RunVxm({"info", "--json", std::string(VXM_SAMPLES) + "/still.vxm"}).out);
  EXPECT_EQ(still["still"], true);
}

// A rate of three decimals is stated in thousandths and shown with them.
TEST(VxmInfo, ShowsTheRateWithTheDecimalsTheModuleStates) {
  // As many frames as the rate has thousandths make the numbers come out whole: 23976 frames ÷
  // 23.976 = 1000 s. In units that is 23976 a second and 1000 a frame, so 23976 × 1000 = 23 976
  // 000 in total. A rate rounded to two decimals would disturb each of these.
  const TempMovie movie(Movie(8, 8, 23976, Rect(0, 0, 4, 4, "#ff0000"), "23.976"));
  const auto text = RunVxm({"info", movie.Path()});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("frame rate:  23.976 frames per second"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("duration:    1000.000 s"), std::string::npos) << text.out;
  const auto facts = nlohmann::json::parse(RunVxm({"info", "--json", movie.Path()}).out);
  EXPECT_EQ(facts["frameRate"], 23.976);
  EXPECT_EQ(facts["unitsPerSecond"], 23976);
  EXPECT_EQ(facts["unitsPerFrame"], 1000);
  EXPECT_EQ(facts["durationUnits"], 23976000);
  EXPECT_EQ(facts["duration"], 1000.0);
}

TEST(VxmInfo, NamesTheDialectAndTheComposition) {
  const std::string nested = std::string(VXM_SAMPLES) + "/nested.json";
  const auto facts = nlohmann::json::parse(RunVxm({"info", "--json", nested}).out);
  EXPECT_EQ(facts["dialect"], "Lottie");
  EXPECT_EQ(facts["name"], "nested");
  const auto text = RunVxm({"info", nested});
  // Searched as one string, so the two lines must also follow each other in this order.
  EXPECT_NE(text.out.find("dialect:     Lottie\nname:        nested\n"), std::string::npos) << text.out;
  const auto orbit = RunVxm({"info", kOrbit});
  EXPECT_NE(orbit.out.find("dialect:     VXM\n"), std::string::npos) << orbit.out;
  EXPECT_EQ(orbit.out.find("name:"), std::string::npos) << orbit.out;
}

// The importer's format is the module's; the dialect, the name and whether
// the rate is the movie's own or the default are the file's.
TEST(VxmInfo, NamesTheFilesDialectAndMarksADefaultRate) {
  // The rate lines end with their line break on purpose: that way a rate the movie states itself
  // also fails if the remark about the default is appended to it.
  struct Case {
    std::string movie;
    std::string dialect, name;
    std::string rateLine;
    bool defaultRate;
  } cases[] = {
      {kOrbit, "VXM", "", "frame rate:  24.00 frames per second\n", false},
      {std::string(VXM_SAMPLES) + "/norate.vxm", "VXM", "",
       "frame rate:  20.00 frames per second (the default: the movie states none)\n", true},
      {std::string(VXM_SAMPLES) + "/nested.json", "Lottie", "nested", "frame rate:  29.97 frames per second\n", false},
  };
  for (const Case& c : cases) {
    const auto text = RunVxm({"info", c.movie});
    ASSERT_EQ(text.status, 0) << text.err;
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with these two lines. The importer line is the same for the Lottie file, and the dialect
    // line is what differs.
    EXPECT_EQ(text.out.rfind("importer:    Kordane vexel object (VXM ), extension .vxm\ndialect:     " + c.dialect + "\n", 0),
              0u)
        << text.out;
    EXPECT_NE(text.out.find(c.rateLine), std::string::npos) << text.out;
    // Ties the two together in both directions: a name line where there is a name, and none where
    // it is empty.
    EXPECT_EQ(text.out.find("name:") != std::string::npos, !c.name.empty()) << text.out;
    const auto facts = nlohmann::json::parse(RunVxm({"info", "--json", c.movie}).out);
    EXPECT_EQ(facts["dialect"], c.dialect);
    EXPECT_EQ(facts["name"], c.name);
    EXPECT_EQ(facts["frameRateIsDefault"], c.defaultRate) << c.movie;
  }
}

TEST(VxmCheck, ReportsTheEnginesDiagnosis) {
  // The check writes its findings to the output stream, even those that make it end with status 1,
  // because they are its result. That is why the tests of this command mostly look at out and not
  // at err.
  const auto good = RunVxm({"check", kOrbit});
  EXPECT_EQ(good.status, 0);
  EXPECT_NE(good.out.find("loads as written"), std::string::npos) << good.out;
  const std::string nowhere = std::string(VXM_SAMPLES) + "/no-such.vxm";
  const auto missing = RunVxm({"check", nowhere});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out.rfind(nowhere + ": error: ", 0), 0u) << missing.out;  // no text, so no line
  const auto malformed = RunVxm({"check", std::string(VXM_BAD_MOVIES) + "/malformed.vxm"});
  EXPECT_EQ(malformed.status, 1);
  EXPECT_NE(malformed.out.find("not JSON"), std::string::npos) << malformed.out;
}

TEST(VxmCheck, SaysWhatTheEngineChangedAndWhatItDoesNotDraw) {
  TempMovie lottie(R"({"fr":10,"ip":0,"op":10,"w":40.0,"h":30,"layers":[
      {"ty":5,"nm":"Title","ip":0,"op":10,"st":0,"ks":{}},
      {"ty":4,"nm":"shapes","bm":2,"ip":0,"op":10,"st":0,"ks":{},"shapes":[]}]})", "check", ".json");
  const auto run = RunVxm({"check", lottie.Path()});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string& f = lottie.Path();
  // Compares the whole output, so order and wording count. Notes are what the engine changed to
  // load the file and warnings are what it will not draw; the summary counts them apart, two and
  // two. Neither kind makes the command fail.
  EXPECT_EQ(run.out, f + ":1:1: note: /v: no exporter version: read as \"5.0.0\", a current export, as rlottie needs one\n" +
                         f + ":1:25: note: /w: 40.0 is read as 40: rlottie reads an integer here\n" + f +
                         ":2:7: warning: layer \"Title\", index 0: a text layer is not drawn (at /layers/0)\n" + f +
                         ":3:29: warning: layer \"shapes\", index 1: blend mode 2 (screen) is not applied: drawn as "
                         "normal (at /layers/1/bm)\n" +
                         f + ": loads with 2 changes by the engine, with 2 warnings\n");
}

// Every finding as compilers print theirs, FILE:LINE:COLUMN: severity: ...,
// the place at the member at fault (or the object that lacks one), the value
// quoted, and the member a misspelt name stands for.
TEST(VxmCheck, PlacesEveryFindingAsCompilersDo) {
  // Ends with a comma so that a case can go straight on with its next member. It is 81 characters
  // long, which is why "titel", put directly behind it, is expected at column 82.
  const std::string head = R"({"format":"vxm","version":1,"width":10,"height":10,"frameRate":24,"frameCount":3,)";
  // The cases with status 1 expect a single line even where more is wrong: in the third, the
  // second keyframe lacks its "frame" too, but the first error ends the check. Warnings do not end
  // it, so the last case lists three and a summary.
  struct Case {
    std::string text;
    int status;
    std::string out;  // %F: the file
  } cases[] = {
      {"{\"format\":\"vxm\",\"version\":1,\"width\":10,\"height\":10,\n  \"framerate\":24,\"frameCount\":3}", 1,
       "%F:2:3: error: missing \"frameRate\" (did you mean \"frameRate\" where it says \"framerate\"?)\n"},
      {head + "\n \"shapes\":[{\"type\":\"rect\",\"width\":1,\"height\":1,\n   \"fill\":\"#ff00zz\",\"keyframes\":[{\"frame\":0}]}]}",
       1, "%F:3:4: error: shape 0: fill \"#ff00zz\" has a bad hex digit\n"},
      {head + "\n \"shapes\":[{\"type\":\"rect\",\"width\":1,\"height\":1,\"fill\":\"#ff0000\",\n \"keyframes\":[{\"x\":1},\n {}]}]}",
       1, "%F:3:15: error: shape 0, keyframe 0: missing \"frame\"\n"},
      {head + "\n \"shapes\":[{\"type\":\"star\"}]}", 1,
       "%F:2:13: error: shape 0: unknown shape type \"star\" (rect, ellipse or path)\n"},
      {R"({"format":"vxm","version":1,"width":0})", 1, "%F:1:29: error: width is 0, outside 1 to 16384\n"},
      {R"({"format":"vmx"})", 1, "%F:1:2: error: \"format\" must be \"vxm\", not \"vmx\"\n"},
      {"{\"format\":\"vxm\",\n  \"version\" 1}", 1, "%F:2:13: error: not JSON: \"1\" where ':' and a value was "
                                                   "expected\n"},
      {head + "\"titel\":\"x\",\n \"shapes\":[{\"type\":\"rect\",\"width\":1,\"height\":1,\"fill\":\"#ff0000\",\n"
              "  \"stroke\":{\"color\":\"#000000\",\"Width\":2},\"keyframes\":[{\"frame\":0,\"scal\":2}]}]}",
       0,
       "%F:1:82: warning: \"titel\" is not a member of a movie; it is ignored\n"
       "%F:3:31: warning: shape 0, stroke: \"Width\" is not a member of a stroke; it is ignored (did you mean "
       "\"width\"?)\n"
       "%F:3:66: warning: shape 0, keyframe 0: \"scal\" is not a member of a keyframe; it is ignored (did you mean "
       "\"scale\"?)\n"
       "%F: loads as written, with 3 warnings\n"},
  };
  for (const Case& c : cases) {
    const TempMovie movie(c.text, "place");
    std::string wanted = c.out;
    // Starts again from the beginning after each replacement and stops when no %F is left, so the
    // path put in must not contain %F itself.
    for (std::size_t at; (at = wanted.find("%F")) != std::string::npos;) wanted.replace(at, 2, movie.Path());
    const auto run = RunVxm({"check", movie.Path()});
    EXPECT_EQ(run.status, c.status) << c.text;
    EXPECT_EQ(run.out, wanted) << c.text;
    // Quiet: the errors alone, no summary on either stream.
    const auto quiet = RunVxm({"-q", "check", movie.Path()});
    EXPECT_EQ(quiet.status, c.status) << c.text;
    // The table needs no second column for this: a case with status 0 has warnings and a summary,
    // which -q drops, and a case with status 1 has just its error line, which stays as it was.
    EXPECT_EQ(quiet.out, c.status == 0 ? "" : wanted) << c.text;
    EXPECT_EQ(quiet.err, "") << c.text;
  }
  // Here -q follows the command's name, while the loop puts it in front. A missing movie is still
  // named under -q, since it is an error.
  const auto nowhere = RunVxm({"check", "-q", std::string(VXM_SAMPLES) + "/no-such.vxm"});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.out, std::string(VXM_SAMPLES) + "/no-such.vxm: error: no movie at " + VXM_SAMPLES + "/no-such.vxm\n");
}

// Past the first hundred, findings are one line that says how many more: the
// summary counts them all.
TEST(VxmCheck, CountsTheFindingsPastTheListedOnes) {
  std::string members, layers;
  for (int i = 0; i < 150; ++i) {
    // Each member brings its own leading comma, and the numbers keep the names distinct. 150
    // findings are 50 more than are listed one by one.
    members += R"(,"extra)" + std::to_string(i) + R"(":0)";
    layers += std::string(i ? "," : "") + R"({"ty":5,"nm":"T)" + std::to_string(i) + R"(","ip":0,"op":10,"st":0,"ks":{}})";
  }
  // The members go in right behind the opening brace. Their first comma is cut off and one is
  // added at the end, so that the text reads {"extra0":0, ... ,"format": and stays valid JSON.
  const TempMovie vxm(Movie(8, 8, 1, "").insert(1, members.substr(1) + ","), "many");
  // States a version and whole-number sizes, so the engine has nothing to change and the summary
  // can say "loads as written" for both files.
  const TempMovie lottie(R"({"v":"5.7.0","fr":10,"ip":0,"op":10,"w":8,"h":8,"layers":[)" + layers + "]}", "many", ".json");
  struct Case {
    const TempMovie& movie;
    std::string more;
  } cases[] = {{vxm, ": warning: 50 more members are ignored\n"}, {lottie, ": warning: 50 more warnings\n"}};
  for (const Case& c : cases) {
    const auto run = RunVxm({"check", c.movie.Path()});
    EXPECT_EQ(run.status, 0) << run.err;
    // The path is followed directly by the severity: a line that stands for many findings has no
    // line and column.
    EXPECT_NE(run.out.find(c.movie.Path() + c.more), std::string::npos) << run.out;
    const std::string summary = c.movie.Path() + ": loads as written, with 150 warnings\n";
    // Compares the end of the output with the summary. Without std::min an output shorter than the
    // summary would make the unsigned subtraction wrap round, and substr would throw instead of
    // the test failing with a message.
    EXPECT_EQ(run.out.substr(run.out.size() - std::min(run.out.size(), summary.size())), summary);
  }
}

// dotLottie and .tgs files go through the engine like the document inside.
TEST(VxmContainers, InfoRenderAndCheckReadBothContainers) {
  const std::string plain = std::string(VXM_SAMPLES) + "/bounce.json";
  const std::string bounce = testsupport::ReadFile(plain);
  const TempMovie tgs(testsupport::Gzip(bounce), "bounce", ".tgs");
  const TempMovie lottie(testsupport::DotLottie(bounce, "bounce"), "bounce", ".lottie");
  // A tenth of the stage's 1920x1080 keeps the output small, and the three frames are the first,
  // one in between and the last of 50.
  const std::vector<std::string> frames = {"--frames", "0,20,49", "--size", "192x108", "--out", "-", "--pix-fmt", "rgba", "-q"};
  // Uses EXPECT inside because ASSERT returns without a value, which a lambda that returns a
  // string does not allow.
  auto render = [&](const std::string& movie) {
    std::vector<std::string> args = {"render", movie};
    args.insert(args.end(), frames.begin(), frames.end());
    const auto run = RunVxm(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  const std::string expected = render(plain);
  // Without this a run that produced nothing would still compare equal with two other empty runs.
  // Three frames make 192 × 108 × 4 × 3 = 248 832 bytes.
  ASSERT_EQ(expected.size(), std::size_t(192) * 108 * 4 * 3);
  for (const std::string& movie : {tgs.Path(), lottie.Path()}) {
    SCOPED_TRACE(movie);
    const auto info = RunVxm({"info", "--json", movie});
    ASSERT_EQ(info.status, 0) << info.err;
    const auto facts = nlohmann::json::parse(info.out);
    EXPECT_EQ(facts["width"], 1920);
    EXPECT_EQ(facts["height"], 1080);
    EXPECT_EQ(facts["frames"], 50);
    EXPECT_TRUE(render(movie) == expected);
    const auto check = RunVxm({"check", movie});
    EXPECT_EQ(check.status, 0);
    EXPECT_NE(check.out.find("loads as written"), std::string::npos) << check.out;
  }
  // The manifest names the animation "a", but the document is stored under a path that climbs out
  // of the archive. Both commands must refuse the file: check gives the reason on the output
  // stream, info reports the failure on the error stream.
  const TempMovie escape(testsupport::Zip({testsupport::ZipEntry::Deflated("manifest.json", testsupport::Manifest({"a"})),
                                           testsupport::ZipEntry::Stored("../a.json", bounce)}),
                         "escape", ".lottie");
  const auto check = RunVxm({"check", escape.Path()});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("the entry \"../a.json\" leaves the archive"), std::string::npos) << check.out;
  const auto info = RunVxm({"info", escape.Path()});
  EXPECT_EQ(info.status, 1);
  EXPECT_NE(info.err.find("failed: result 5"), std::string::npos) << info.err;
}

TEST(VxmErrors, MistakesAndRefusalsAnswerOneLineAndTheirStatus) {
  const std::string bad = std::string(VXM_BAD_MOVIES) + "/malformed.vxm";
  // Gives the order of the checks away: a wrong option together with this path must end with 2,
  // for the command line. If the movie were opened first, its absence would end the run with 1.
  const std::string kMissing = std::string(VXM_SAMPLES) + "/no-such-movie.vxm";
  // Status 2 stands for a mistake in the command line and 1 for a run that was understood but
  // failed. The last member is a part of the expected message, long enough to name the option or
  // the reason at fault.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {{"frobnicate", kOrbit}, 2, "unknown command 'frobnicate'"},
      {{"info"}, 2, "MOVIE is required"},
      {{"render", kOrbit, "--size", "640x480abc"}, 2, "--size height wants a whole number"},
      {{"render", kOrbit, "--size", "0x10"}, 2, "--size"},
      {{"render", kOrbit, "--frames", "3x"}, 2, "--frames wants a whole number"},
      {{"render", kOrbit, "--frames", "48"}, 2, "last frame is 47"},
      {{"render", kOrbit, "--frames", "1", "--time", "1"}, 2, "excludes"},
      {{"render", kOrbit, "--transform", "1,0,0,0,1,0,0,0,1"}, 2, "--transform requires --into"},
      {{"render", kOrbit, "--into", "--transform", "1,0,0,0,1,0,0,0,1", "--size", "9x9"}, 2, "do not apply"},
      {{"render", kOrbit, "--width", "1e99"}, 2, "--width"},
      {{"render", kOrbit, "--width", "100", "--size", "10x10"}, 2, "excludes"},
      {{"render", kOrbit, "--time", "inf"}, 2, "--time"},
      {{"render", kOrbit, "--time", "nan"}, 2, "--time"},
      {{"render", kOrbit, "--time", "-1"}, 2, "negative"},
      {{"render", kOrbit, "--out", "f_%s.png"}, 2, "may hold only %d"},
      {{"render", kOrbit, "--out", "f.png"}, 2, "names one file"},
      {{"render", kOrbit, "--pix-fmt", "rgba"}, 2, "--pix-fmt applies only"},
      {{"render", kOrbit, "--out", "-", "--pix-fmt", "argb"}, 2, "--pix-fmt"},
      {{"render", kOrbit, "--out", "-", "--png-compression", "3"}, 2, "--png-compression applies only"},
      {{"render", kOrbit, "--png-compression", "10"}, 2, "--png-compression"},
      {{"render", kOrbit, "--background", "#12"}, 2, "--background"},
      {{"info", kOrbit, "--frames", "1"}, 2, "unknown option --frames (an option of vxm render)"},
      {{"render", kOrbit, "-x", "3"}, 2, "unknown option -x"},
      {{"render", kOrbit, "--frobs=3"}, 2, "unknown option --frobs"},
      {{"--frobs", "render", kOrbit}, 2, "unknown option --frobs"},
      {{"render", kOrbit, "extra"}, 2, "not expected: extra"},
      // -h is the help and never a height: a value after it is a mistake, not a request for the help.
      {{"render", kOrbit, "-h", "100"}, 2, "(for a height, --height 100)"},
      {{"sheet", kOrbit, "--help", "x"}, 2, "take no value, not 'x'"},
      {{"sheet", kOrbit, "--count", "0"}, 2, "--count"},
      // Typed values are checked as the command line is read, before any movie is opened.
      {{"render", kMissing, "--frames", "3x"}, 2, "--frames wants a whole number"},
      {{"render", kMissing, "--time", "soon"}, 2, "--time wants a time in seconds"},
      {{"render", kMissing, "--background", "#12"}, 2, "--background"},
      {{"render", kMissing, "--into", "--rect", "0,0,1"}, 2, "--rect wants 4"},
      {{"render", kMissing, "--into", "--transform", "1,0,0,0,1,0,0,0,x"}, 2, "--transform wants finite numbers"},
      {{"render", kMissing, "--out", "-", "--pix-fmt", "argb"}, 2, "--pix-fmt wants bgra or rgba"},
      {{"sheet", kMissing, "--background", "paper"}, 2, "--background"},
      {{"sheet", kMissing, "--size", "9"}, 2, "--size wants WxH"},
      {{"info", kMissing}, 1, "open " + kMissing + " failed: result 5"},
      {{"render", kOrbit, "--cache-mib", "-1"}, 2, "--cache-mib"},
      {{"sheet", kOrbit, "--cache-mib", "1048577"}, 2, "--cache-mib"},
      {{"info", bad}, 1, "failed: result 5 (the player engine or a host call failed): error"},
      {{"render", bad}, 1, "not JSON"},
      {{"info", std::string(VXM_SAMPLES) + "/\xff\xfe.vxm"}, 1, "not valid UTF-8"},
      {{"--module", "/no/such/module.so", "info", kOrbit}, 1, "cannot load module"},
      // vxm's own options may also follow the command's name.
      {{"info", kOrbit, "--module", "/no/such/module.so"}, 1, "cannot load module"},
      {{"render", kOrbit, "--frames", "0", "--module=/no/such/module.so"}, 1, "cannot load module"},
  };
  for (const Case& c : cases) {
    // The arguments joined into one string, so that a failure among so many cases shows which
    // command it belongs to.
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    const auto run = RunVxm(c.args);
    EXPECT_EQ(run.status, c.status) << line << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << line << "\n" << run.err;
    // Exactly one line break means one complete line: no help text after a mistake, and no second
    // message from a deeper layer.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << line << "\n" << run.err;
  }
}

// Short options, "=" values and vxm's own options before the command's name
// ask for the same frame as the long forms after it.
TEST(VxmOptions, ShortFormsAndPlacesAskForTheSame) {
  const std::string movie = TwoColours().Path();
  // The stage is 20x10, so 10x5 is half of it in the same proportions. That lets the variants with
  // a width of 10 and no height ask for the same picture.
  const auto reference = RunVxm({"render", movie, "--frames", "1", "--size", "10x5", "--background", "white", "--out",
                                 "-", "--pix-fmt", "rgba", "--quiet"});
  ASSERT_EQ(reference.status, 0) << reference.err;
  ASSERT_EQ(reference.out.size(), std::size_t(10) * 5 * 4);
  // Between them the variants cover a value after a space, one attached to its letter as in -f1,
  // one behind "=", -q on either side of the command's name, and the movie's path after the
  // options.
  const std::vector<std::vector<std::string>> variants = {
      {"render", movie, "-f", "1", "-s", "10x5", "-b", "white", "-o", "-", "--pix-fmt", "rgba", "-q"},
      {"-q", "render", movie, "-f1", "-s10x5", "-bwhite", "-o-", "--pix-fmt=rgba"},
      {"render", "-q", "-w", "10", "-f", "1", "-b", "white", "-o", "-", "--pix-fmt", "rgba", movie},
      {"render", movie, "--frames=1", "--width=10", "--background=white", "--out=-", "--pix-fmt=rgba", "--quiet"},
  };
  for (const auto& args : variants) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    const auto run = RunVxm(args);
    EXPECT_EQ(run.status, 0) << line << "\n" << run.err;
    EXPECT_TRUE(run.out == reference.out) << line;
    // Each variant is quiet in its own spelling, so a single character on the error stream means
    // that one of them was not understood.
    EXPECT_EQ(run.err, "") << line;
  }
  // -o and -q on the sheet, and -q before the command's name.
  for (const auto& quiet : std::vector<std::vector<std::string>>{{"-q", "sheet"}, {"sheet", "-q"}}) {
    const std::string out = vxmtest::FreshFolder("short-sheet");
    // Begins with the command's name and -q in either order; the rest of the line is the same for
    // both.
    std::vector<std::string> args = quiet;
    args.insert(args.end(), {kOrbit, "--count", "2", "-s", "40x30", "-b", "black", "-o", out + "/s.png"});
    const auto run = RunVxm(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    // Since a quiet run says nothing, the file itself is the proof that the sheet was made.
    EXPECT_GT(ReadPng(out + "/s.png").width, 0);
  }
}

TEST(VxmHelp, EachCommandHasItsOwnHelpAndTheExitCodes) {
  const auto top = RunVxm({"--help"});
  EXPECT_EQ(top.status, 0);
  EXPECT_NE(top.out.find("Exit status: 0 done, 1 failed"), std::string::npos);
  const auto render = RunVxm({"render", "--help"});
  EXPECT_EQ(render.status, 0);
  EXPECT_NE(render.out.find("--pix-fmt"), std::string::npos);
  // --json belongs to info, so its absence shows that the help is that of render and not a list of
  // all options.
  EXPECT_EQ(render.out.find("--json"), std::string::npos);
  const auto shortHelp = RunVxm({"render", kOrbit, "-h"});
  EXPECT_EQ(shortHelp.status, 0);
  // -h wins over the movie that is given with it: nothing is rendered, and the text is the same as
  // for --help.
  EXPECT_EQ(shortHelp.out, render.out);
  const auto version = RunVxm({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vxm ", 0), 0u);
}

}  // namespace
