// A Lottie stage is rendered at the camera's scale into a scratch surface of
// at most 2^24 pixels: up to that size it is drawn pixel for pixel, sharp;
// past it the scratch stretches, and even an extreme camera is drawn.
#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <rlottie.h>

#include "EngineHarness.h"
#include "support/LottieMovies.h"
#include "support/TempMovie.h"

namespace {

using engine_test::Engine;
using engine_test::Picture;
using testsupport::TempMovie;

constexpr std::uint32_t kRed = 0xFFFF0000;

// The camera at quality 2 (the harness's): `scale` times, then moved by
// (dx, dy) bitmap pixels.
VPMatrix Camera(double scale, int dx, int dy) {
  const std::int32_t linear = std::int32_t(scale * 4 / 20 * 65536);
  return VPMatrix{linear, 0, 0, linear, dx * 16 / 4, dy * 16 / 4};
}

class LottieScratch : public Engine {
 protected:
  // The 10 x 10 square at (0, 5) of a `stage` x `stage` stage, at frame 0,
  // through `camera`, into a clear `side` x `side` bitmap.
  // The bytes the draw left allocated (the scratch stays for the next one)
  // are in `kept`.
  Picture& DrawThrough(const VPMatrix& camera, int side = 64, int stage = 51) {
    movie = std::make_unique<TempMovie>(testsupport::MovingSquareLottie(stage, stage), "scratch", ".json");
    Open(movie->Path());
    view = std::make_unique<Picture>(testsupport::EngineBitmap(side, side));
    Attach(*view);
    EXPECT_EQ(VPW_SetCamera(&player, &camera), 0);
    EXPECT_EQ(VPW_GotoFrame(&player, 0), 0);
    const std::size_t before = BytesInUse();
    EXPECT_EQ(Draw(*view), 0) << vexel::control::LastError();
    kept = double(BytesInUse()) - double(before);
    return *view;
  }
  // What malloc has handed out and not had back, in its heap and mapped.
  // (glibc's accounts; elsewhere none, and the memory bound is not checked).
  static std::size_t BytesInUse() {
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#else
    return 0;
#endif
  }
  double kept = 0;
  std::unique_ptr<TempMovie> movie;
  std::unique_ptr<Picture> view;
};

// 51 × 80 = 4080 a side, 16 646 400 pixels: inside the cap, so the square's
// corner (800, 1200), moved to (32, 32), has edges one step from clear to red.
TEST_F(LottieScratch, AStageThatFitsTheCapIsDrawnPixelForPixel) {
  const Picture& b = DrawThrough(Camera(80, -768, -1168));
  int partial = 0;
  for (int i = 0; i < 64; ++i) {
    for (std::uint32_t p : {b.At(i, 10), b.At(10, i)}) partial += p != 0 && p != kRed;
  }
  EXPECT_EQ(partial, 0);
  EXPECT_EQ(b.At(31, 10), kRed);
  EXPECT_EQ(b.At(32, 10), 0u);
  EXPECT_EQ(b.At(10, 31), kRed);
  EXPECT_EQ(b.At(10, 32), 0u);
}

// Where the camera scales the stage to the bitmap's own size and moves it by
// no pixel, the scratch would be the bitmap pixel for pixel: the stage is
// drawn into the bitmap itself, and no scratch is kept. Moved by a pixel, it
// goes through the scratch, to the same pixels one column on.
TEST_F(LottieScratch, AStageScaledToTheBitmapIsDrawnIntoIt) {
  struct Case {
    int dx;
    bool scratch;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    const Picture& b = DrawThrough(Camera(2, c.dx, 0), 102);
    int red = 0, partial = 0;
    for (std::uint32_t p : b.pixels) {
      red += p == kRed;
      partial += p != 0 && p != kRed;
    }
    EXPECT_EQ(red, 400);  // (0, 10)-(20, 30), sharp
    EXPECT_EQ(partial, 0);
    EXPECT_EQ(b.At(c.dx, 10), kRed);
    EXPECT_EQ(b.At(c.dx + 19, 29), kRed);
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (c.scratch) {
      EXPECT_GE(kept, 4 * 102 * 102);
    } else {
      EXPECT_LT(kept, 4 * 102 * 102) << "a scratch was kept for a stage drawn into the bitmap";
    }
#endif
    VPW_Destroy(&player);
    player.handle = nullptr;
  }
}

// A host's 1.5 reaches the engine truncated to the camera record's step
// (1.49994 at quality 2): over a stage of 1280 pixels that is 0.08 of a
// pixel, a drift the record cannot tell from none. The stage is drawn into
// the bitmap as rlottie draws it at the bitmap's size, not through a scratch
// filtered onto it, and no scratch is kept.
TEST_F(LottieScratch, AScaleWithinTheCameraRecordsStepIsTheWholeOne) {
  const Picture& b = DrawThrough(Camera(1.5, 0, 0), 1920, 1280);
  const auto animation = rlottie::Animation::loadFromData(testsupport::MovingSquareLottie(1280, 1280), "", "", false);
  ASSERT_TRUE(animation);
  std::vector<std::uint32_t> own(std::size_t(1920) * 1920);
  rlottie::Surface surface(own.data(), 1920, 1920, 1920 * 4);
  animation->renderSync(0, surface, false);
  EXPECT_TRUE(b.pixels == own) << "not rlottie's own frame at the bitmap's size";
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  EXPECT_LT(kept, 4.0 * 1920 * 1920) << "a scratch was kept for a stage drawn into the bitmap";
#endif
}

// 51 × 8000 = 408 000 a side: the scratch stays at the cap and is stretched.
// The square spans (0, 40 000)-(80 000, 120 000); the bitmap looks at its
// middle, far from any edge the stretch blurs.
TEST_F(LottieScratch, AnExtremeCameraIsDrawnFromAStretchedScratch) {
  const Picture& b = DrawThrough(Camera(8000, -40000 + 32, -80000 + 32));
  EXPECT_EQ(std::count(b.pixels.begin(), b.pixels.end(), kRed), 64 * 64);
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // their allocators keep their own accounts
  EXPECT_LT(kept, 1.25 * 4 * (1 << 24)) << "the scratch holds more than 2^24 pixels";
#endif
}

}  // namespace
