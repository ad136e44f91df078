// Lottie animations through the loaded module: described, delivered by time
// and through transforms exactly as VXM movies are.
#include <cmath>

#include "ModuleFixture.h"
#include "support/LottieMovies.h"

namespace {

using namespace e2e;
using testsupport::MovingSquareLottie;

// 120 ticks a second at 10 frames a second: 12 ticks a frame.
class Lottie : public Module {
 protected:
  host::HostFile& OpenSquare(int width = 40, int height = 30, bool green = false) {
    suites->SetTicksPerSecond(120);
    movie = std::make_unique<TempMovie>(MovingSquareLottie(width, height, 10, 5, 11, green), "lottie");
    host::HostFile& file = OpenMovie(movie->Path());
    vexel::control::ClearJournal();
    return file;
  }
  // Frame `frame` by position through `transform` into `rect`, turned upright.
  Picture Transformed(host::HostFile& file, int frame, const float (&transform)[3][3], const std::int32_t (&rect)[4]) {
    const int w = rect[2] - rect[0], h = rect[3] - rect[1];
    Picture bottomUp(w, h);
    EXPECT_EQ(file.RenderIntoBufferTransformed(frame * 100, 100, bottomUp.Bytes(), bottomUp.rowBytes, transform, rect), 0);
    return Picture::Copy(bottomUp.Bytes() + std::ptrdiff_t(h - 1) * bottomUp.rowBytes, w, h, -bottomUp.rowBytes);
  }
  std::unique_ptr<TempMovie> movie;
};

TEST_F(Lottie, DescribeReportsTheDeclaredSizeFramesAndRate) {
  struct Case {
    int width, height;
    double rate;
    int ip, frames;
    double seconds;
    std::int32_t unitsPerSecond, unitsPerFrame;
  } cases[] = {{40, 30, 10, 5, 11, 1.1, 1000, 100},
               {64, 48, 25, 0, 50, 2.0, 2500, 100},
               {320, 240, 29.97, 0, 30, 30 / 29.97, 2997, 100},
               {16, 16, 60, -20, 1, 1 / 60.0, 6000, 100},
               // An exporter's single-precision 23.976.
               {16, 16, 23.9759979, 0, 48, 48 / 23.976, 23976, 1000}};
  for (const auto& c : cases) {
    TempMovie lottie(MovingSquareLottie(c.width, c.height, c.rate, c.ip, c.frames), "lottie");
    host::HostFile& file = OpenMovie(lottie.Path());
    EXPECT_EQ(file.Clip().width, c.width);
    EXPECT_EQ(file.Clip().height, c.height);
    EXPECT_EQ(file.Clip().FrameCount(), c.frames) << c.rate;
    EXPECT_NEAR(file.Clip().FrameRate(), c.rate, 0.01);
    EXPECT_NEAR(double(file.Clip().durationUnits) / file.Clip().unitsPerSecond, c.seconds, 0.001) << c.rate;
    EXPECT_EQ(file.Clip().unitsPerSecond, c.unitsPerSecond) << c.rate;
    EXPECT_EQ(file.Clip().unitsPerFrame, c.unitsPerFrame) << c.rate;
  }
}

TEST_F(Lottie, FramesShowTheSquareWhereItsKeyframesPutIt) {
  host::HostFile& file = OpenSquare();
  for (int f : {0, 5, 10}) {
    TPixHandle frame = nullptr;
    ASSERT_EQ(file.RenderByTime(f * 12, 40, 30, frame), 0);
    EXPECT_EQ(ShownFrame(), f == 0 ? -1 : f);  // frame 0 was already shown by the open
    host::TPix* tpix = host::HostSuites::Of(frame);
    const auto d = Picture::Copy(tpix->Pixels(), 40, 30, tpix->rowBytes);
    EXPECT_EQ(SquareMismatches(d, 2.0 * f, 5, 2.0 * f + 10, 15, 1), 0) << f;
    // The render is exact where the edges lie on pixel boundaries.
    EXPECT_EQ(d.At(2 * f, 5), testsupport::kRed) << f;
    EXPECT_EQ(d.At(2 * f + 9, 14), testsupport::kRed) << f;
    EXPECT_EQ(d.At(2 * f + 10, 10), 0u) << f;
    suites->Release(frame);
  }
}

TEST_F(Lottie, PixelsArePremultipliedBgra) {
  host::HostFile& file = OpenSquare(40, 30, true);
  Picture d(40, 30);
  ASSERT_EQ(file.RenderIntoBuffer(0, 100, d.Bytes(), d.rowBytes, 40, 30), 0);
  // Green at half opacity: alpha and green near 128, red and blue 0.
  const std::uint32_t green = d.At(35, 25);
  EXPECT_NEAR(double(green >> 24), 127.5, 1) << std::hex << green;
  EXPECT_NEAR(double((green >> 8) & 0xFF), 127.5, 1) << std::hex << green;
  EXPECT_EQ(green & 0x00FF00FFu, 0u) << std::hex << green;
  EXPECT_EQ(d.At(2, 10), testsupport::kRed);
  EXPECT_EQ(d.At(29, 19), 0u);
}

TEST_F(Lottie, AScaleOfFourRendersSharpAtThatScale) {
  host::HostFile& file = OpenSquare();
  const float four[3][3] = {{4, 0, 0}, {0, 4, 0}, {0, 0, 1}};
  const std::int32_t rect[4] = {0, 0, 160, 120};
  const Picture d = Transformed(file, 0, four, rect);
  // The square (0,5)-(10,15) at four times: (0,20)-(40,60), its edges one pixel wide.
  EXPECT_EQ(SquareMismatches(d, 0, 20, 40, 60, 0.5), 0);
  for (int y : {20, 40, 59}) {
    EXPECT_EQ(d.At(39, y), testsupport::kRed) << y;
    EXPECT_EQ(d.At(40, y), 0u) << y;
  }
}

TEST_F(Lottie, TranslationAndRotationPutTheSquareWhereTheMatrixSays) {
  host::HostFile& file = OpenSquare();
  // Moved by (7, -3): frame 2's square (4,5)-(14,15) shows at (11,2)-(21,12).
  const float moved[3][3] = {{1, 0, 0}, {0, 1, 0}, {7, -3, 1}};
  const std::int32_t same[4] = {0, 0, 40, 30};
  EXPECT_EQ(SquareMismatches(Transformed(file, 2, moved, same), 11, 2, 21, 12, 1), 0);
  // A quarter turn: (x, y) -> (30 - y, x), so (0,5)-(10,15) shows at (15,0)-(25,10).
  const float turned[3][3] = {{0, 1, 0}, {-1, 0, 0}, {30, 0, 1}};
  const std::int32_t upright[4] = {0, 0, 30, 40};
  EXPECT_EQ(SquareMismatches(Transformed(file, 0, turned, upright), 15, 0, 25, 10, 1), 0);
  // A shear: (x, y) -> (x + y, y) makes a parallelogram; its middle row sits x + 10 along.
  const float sheared[3][3] = {{1, 0, 0}, {1, 1, 0}, {0, 0, 1}};
  const std::int32_t wide[4] = {0, 0, 70, 30};
  const Picture s = Transformed(file, 0, sheared, wide);
  EXPECT_EQ(s.At(11, 10), testsupport::kRed);
  EXPECT_EQ(s.At(19, 10), testsupport::kRed);
  EXPECT_EQ(s.At(8, 10), 0u);
  EXPECT_EQ(s.At(22, 10), 0u);
}

TEST_F(Lottie, APlainRenderAfterATransformShowsThePlainFrame) {
  host::HostFile& file = OpenSquare();
  const float four[3][3] = {{4, 0, 0}, {0, 4, 0}, {0, 0, 1}};
  const std::int32_t rect[4] = {0, 0, 160, 120};
  Transformed(file, 3, four, rect);
  Picture d(40, 30);
  ASSERT_EQ(file.RenderIntoBuffer(300, 100, d.Bytes(), d.rowBytes, 40, 30), 0);
  EXPECT_EQ(SquareMismatches(d, 6, 5, 16, 15, 1), 0);
}

TEST_F(Lottie, ARepeaterKeyframedLateInALongAnimationLoads) {
  // Keyframe times are no copies: 3 copies at frame 0, 5 at frame 5000.
  const std::string text =
      R"({"v":"5.7.4","fr":25,"ip":0,"op":6000,"w":64,"h":48,"layers":[{"ty":4,"ind":1,"ip":0,"op":6000,"st":0,
      "ks":{},"shapes":[{"ty":"rc","d":1,"s":{"a":0,"k":[4,4]},"p":{"a":0,"k":[4,4]},"r":{"a":0,"k":0}},
      {"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"r":1},
      {"ty":"rp","c":{"a":1,"k":[{"t":0,"s":[3],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":5000,"s":[5]}]},
       "o":{"a":0,"k":0},"m":1,"tr":{"ty":"tr","p":{"a":0,"k":[8,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},
       "r":{"a":0,"k":0},"so":{"a":0,"k":100},"eo":{"a":0,"k":100}}}]}]})";
  TempMovie lottie(text, "lottie");
  host::HostFile& file = OpenMovie(lottie.Path());
  EXPECT_EQ(file.Clip().FrameCount(), 6000);
  Picture d(64, 48);
  EXPECT_EQ(file.RenderIntoBuffer(0, 100, d.Bytes(), d.rowBytes, 64, 48), 0);
  EXPECT_EQ(d.At(3, 3), testsupport::kRed);
  EXPECT_EQ(d.At(11, 3), testsupport::kRed);  // the first copy, 8 pixels along
}

TEST_F(Lottie, AnyFileNameOpens) {
  for (const char* extension : {".json", ".vxm", ""}) {
    TempMovie lottie(MovingSquareLottie(), "lottie", extension);
    host::HostFile& file = OpenMovie(lottie.Path());
    EXPECT_EQ(file.Clip().FrameCount(), 11) << extension;
  }
}

}  // namespace
