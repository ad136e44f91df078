// The engine's contract holds for Lottie movies as for VXM: prior pixels
// stay under a transparent background, the camera waits for the next go-to,
// regions and their bounds.
#include "EngineHarness.h"
#include "support/HostileLotties.h"
#include "support/LottieMovies.h"
#include "support/TempMovie.h"

namespace {

using engine_test::Picture;
using engine_test::Engine;
using testsupport::MovingSquareLottie;
using testsupport::TempMovie;

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kPrior = 0x11223344;

int Count(const Picture& b, std::uint32_t colour) {
  int n = 0;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) n += b.At(x, y) == colour;
  return n;
}

TEST_F(Engine, ALottieFrameKeepsPriorPixelsWhereItDrawsNothing) {
  TempMovie movie(MovingSquareLottie(), "lottie");
  Picture* b = nullptr;
  Open(movie.Path(), &b);
  EXPECT_EQ(VPW_TotalFrames(&player), 11);
  for (int frame : {0, 10}) {
    std::fill(b->pixels.begin(), b->pixels.end(), kPrior);
    ASSERT_EQ(VPW_GotoFrame(&player, frame), 0);
    ASSERT_EQ(Draw(*b), 0);
    EXPECT_EQ(Count(*b, kRed), 100) << frame;
    EXPECT_EQ(Count(*b, kPrior), 40 * 30 - 100) << frame;
    EXPECT_EQ(b->At(2 * frame + 5, 10), kRed);
  }
}

TEST_F(Engine, ALottieCameraShowsFromTheNextGoToOnly) {
  TempMovie movie(MovingSquareLottie(80, 60), "lottie");
  Picture* b = nullptr;
  Open(movie.Path(), &b);
  const VPMatrix doubled{int(4 * 2 / 20.0 * 65536), 0, 0, int(4 * 2 / 20.0 * 65536), 4 * 16 / 4, 6 * 16 / 4};
  ASSERT_EQ(VPW_SetCamera(&player, &doubled), 0);
  std::fill(b->pixels.begin(), b->pixels.end(), kPrior);
  ASSERT_EQ(Draw(*b), 0);
  EXPECT_EQ(b->At(1, 6), kRed);  // no go-to yet: the square at (0,5)-(10,15)
  EXPECT_EQ(Count(*b, kRed), 100);

  ASSERT_EQ(VPW_GotoFrame(&player, 0), 0);
  std::fill(b->pixels.begin(), b->pixels.end(), kPrior);
  ASSERT_EQ(Draw(*b), 0);
  EXPECT_EQ(b->At(1, 6), kPrior);  // now doubled and moved by (4, 6): (4,16)-(24,36)
  EXPECT_EQ(b->At(5, 17), kRed);
  EXPECT_EQ(b->At(23, 35), kRed);
  EXPECT_EQ(b->At(24, 20), kPrior);
}

TEST_F(Engine, ALottieMovieDrawsOnlyTheRegionItIsGiven) {
  TempMovie movie(MovingSquareLottie(), "lottie");
  Picture* b = nullptr;
  Open(movie.Path(), &b);
  for (std::uint32_t prior : {kPrior, 0u}) {  // over prior pixels, and over a clear bitmap
    std::fill(b->pixels.begin(), b->pixels.end(), prior);
    ASSERT_EQ(VPW_DrawScreen(&player, 0, 0, 10, 40), 0);  // the top rows only
    EXPECT_EQ(b->At(5, 7), kRed);
    EXPECT_EQ(b->At(5, 12), prior);
  }
  EXPECT_EQ(VPW_DrawScreen(&player, 0, 0, 40, 30), vexel::control::kBadRegion);
  EXPECT_EQ(VPW_DrawScreen(&player, 0, 0, 30, 41), vexel::control::kBadRegion);
}

TEST_F(Engine, AFlatOrFarCameraDrawsNothingOfALottieMovie) {
  TempMovie movie(MovingSquareLottie(), "lottie");
  Picture* b = nullptr;
  Open(movie.Path(), &b);
  for (const VPMatrix& camera : {VPMatrix{0, 0, 0, 0, 0, 0}, VPMatrix{INT32_MAX, 0, 0, INT32_MAX, INT32_MIN, 0}}) {
    ASSERT_EQ(VPW_SetCamera(&player, &camera), 0);
    ASSERT_EQ(VPW_GotoFrame(&player, 1), 0);
    std::fill(b->pixels.begin(), b->pixels.end(), kPrior);
    ASSERT_EQ(Draw(*b), 0);
    EXPECT_EQ(Count(*b, kRed), 0);
  }
}

// A poster beyond VXM's stage limit opens and is drawn whole, at its size.
TEST_F(Engine, APosterOf5100By3300IsDrawnWhole) {
  TempMovie movie(testsupport::lottie::Poster(5100, 3300, 20), "poster", ".json");
  Picture* b = nullptr;
  Open(movie.Path(), &b);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->width, 5100);
  ASSERT_EQ(b->height, 3300);
  ASSERT_EQ(VPW_GotoFrame(&player, 0), 0);
  ASSERT_EQ(Draw(*b), 0);
  auto red = [](std::uint32_t p) { return p >> 16 & 0xff; };
  auto blue = [](std::uint32_t p) { return p & 0xff; };
  EXPECT_EQ(b->At(400, 600), 0xFF0000FFu);  // the first circle's centre
  EXPECT_GE(red(b->At(2, 3297)), 250u);     // the gradient's red end, bottom left
  EXPECT_GE(blue(b->At(5097, 3297)), 250u);  // its blue end, bottom right
  EXPECT_GE(b->At(5097, 3297) >> 24, 250u);
}

}  // namespace
