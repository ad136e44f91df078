/*
 * Renders movies through a player host and checks both the delivered pixels and the engine calls
 * behind them. The fixture opens a movie and then clears the journal, so the tests see only what
 * rendering itself does. Plain renders are checked for scaling, flipping, buffer reuse and skipped
 * frame changes; transform renders for camera values, frame order, the bottom-up result and the
 * restored bitmap. Further tests cover matrix multiplication, rejected rectangles, forced memory
 * errors and the parsing of the debug setting that switches them on.
 */
#include <cmath>

#include "PlayerHostFixture.h"
#include "common/Truncation.h"
#include "playerhost/Camera.h"
#include "playerhost/DebugSetting.h"

namespace {

using namespace playerhost_test;
using namespace ImporterVexel;
using testsupport::MovingSquareMovie;
using testsupport::TempMovie;

class Render : public Engine {
 protected:
  void Open(int w = 40, int h = 30) {
    movie.reset(new TempMovie(MovingSquareMovie(w, h)));
    std::int32_t mw, mh, third, fourth;
    host.OpenMovie(0, movie->Path().c_str(), mw, mh, third, fourth);
    vexel::control::ClearJournal();
  }
  void TearDown() override {
    // The player has to go before the base class shuts the engine down; the check skips a host
    // whose open failed or never ran.
    if (host.Player().handle) host.DestroyPlayer();
    Engine::TearDown();
  }
  std::unique_ptr<TempMovie> movie;
  CountingHost host;
};

const float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

TEST_F(Render, RendersTheFrameAndScalesItToTheDestination) {
  Open();
  for (int frame : {0, 5, 10}) {
    Picture d(40, 30);
    host.RenderFrame(frame, d.Bytes(), d.rowBytes, d.width, d.height, false);
    const double x = 2.0 * frame;
    EXPECT_EQ(SquareMismatches(d, x, 5, x + 10, 15), 0) << "frame " << frame;
  }
  Picture half(20, 15);  // a downscaled destination sees the square at half size
  host.RenderFrame(5, half.Bytes(), half.rowBytes, half.width, half.height, false);
  // At frame 5 the square is (10,5)-(20,15), and half of that is (5,2.5)-(10,7.5).
  EXPECT_EQ(SquareMismatches(half, 5, 2.5, 10, 7.5), 0);
}

TEST_F(Render, NoGoToForTheFrameAlreadyShown) {
  Open();
  Picture d(40, 30);
  host.RenderFrame(0, d.Bytes(), d.rowBytes, d.width, d.height, false);
  // Opening leaves the player on frame 0, so rendering that frame needs no change of frame.
  EXPECT_TRUE(GotoFrames().empty());
  host.RenderFrame(4, d.Bytes(), d.rowBytes, d.width, d.height, false);
  host.RenderFrame(4, d.Bytes(), d.rowBytes, d.width, d.height, false);
  // Two renders of frame 4 leave one entry: the second finds the player already there.
  EXPECT_EQ(GotoFrames(), std::vector<std::int64_t>{4});
  vexel::control::FailCall("VPW_GotoFrame");
  EXPECT_EQ(CodeOf([&] { host.RenderFrame(6, d.Bytes(), d.rowBytes, d.width, d.height, false); }), 5);
}

// A movie whose square covers the bottom rows and right columns of a 40 x 30
// stage at frame 0 and leaves them at frame 1.
std::string CornerSquareMovie() {
  return R"({"format":"vxm","version":1,"width":40,"height":30,"frameRate":10,"frameCount":2,
    "shapes":[{"type":"rect","width":10,"height":10,"fill":"#ff0000",
    "keyframes":[{"frame":0,"x":30,"y":20},{"frame":1,"x":0,"y":0}]}]})";
}

// Each render starts from a clear bitmap, to its last row and column: what the
// frame before drew there does not show through.
TEST_F(Render, NothingOfTheFrameBeforeShowsInTheLastRowOrColumn) {
  movie.reset(new TempMovie(CornerSquareMovie()));
  std::int32_t mw, mh, third, fourth;
  host.OpenMovie(0, movie->Path().c_str(), mw, mh, third, fourth);
  Picture corner(40, 30), moved(40, 30);
  host.RenderFrame(0, corner.Bytes(), corner.rowBytes, 40, 30, false);
  EXPECT_EQ(SquareMismatches(corner, 30, 20, 40, 30, 0), 0);
  host.RenderFrame(1, moved.Bytes(), moved.rowBytes, 40, 30, false);
  EXPECT_EQ(SquareMismatches(moved, 0, 0, 10, 10, 0), 0);
  Picture transformed(40, 30);
  // Both transform renders write to the same picture, so leftovers in the host's bitmap or in the
  // destination would show at the old corner.
  host.RenderFrameWithTransform(0, transformed.Bytes(), transformed.rowBytes, kIdentity, RECT{0, 0, 40, 30});
  host.RenderFrameWithTransform(1, transformed.Bytes(), transformed.rowBytes, kIdentity, RECT{0, 0, 40, 30});
  Picture upright(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) upright.pixels[std::size_t(y) * 40 + x] = transformed.At(x, 29 - y);
  EXPECT_EQ(SquareMismatches(upright, 0, 0, 10, 10, 0), 0);
}

TEST_F(Render, FlipDeliversTheRowsBottomUp) {
  Open();
  Picture plain(40, 30), flipped(40, 30);
  host.RenderFrame(5, plain.Bytes(), plain.rowBytes, 40, 30, false);
  host.RenderFrame(5, flipped.Bytes(), flipped.rowBytes, 40, 30, true);
  int wrong = 0;
  // Row y of the plain picture must equal row 29 - y of the flipped one, for instance row 0 and
  // row 29.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) wrong += plain.At(x, y) != flipped.At(x, 29 - y);
  EXPECT_EQ(wrong, 0);
}

TEST_F(Render, FrameAfterFrameAtOneSizeAllocatesNothing) {
  Open();
  const std::uint8_t* buffer = host.Pixels();
  Picture d(40, 30);
  for (int frame = 0; frame < 11; ++frame) host.RenderFrame(frame, d.Bytes(), d.rowBytes, 40, 30, false);
  EXPECT_EQ(host.allocations, 1);  // the one from opening
  // An unchanged address shows that the buffer from opening served all eleven frames.
  EXPECT_EQ(host.Pixels(), buffer);
}

TEST_F(Render, CameraValuesAtQualityTwo) {
  Open();
  struct Case {
    // The expected values fit a factor of 13107.2 with the fraction cut toward zero: -0.5 gives
    // -6553.6 and so -6553, not -6554.
    double scale;
    std::int32_t expected;
  } cases[] = {{1, 13107}, {2, 26214}, {-0.5, -6553}, {0, 0}};
  for (const auto& c : cases) {
    vexel::control::ClearJournal();
    const CameraMatrix m = {{{c.scale, 0, 0}, {0, c.scale, 0}, {0, 0, 1}}};
    SetCameraMatrix(const_cast<VPP*>(&host.Player()), m);
    const auto cameras = vexel::control::Calls("VPW_SetCamera");
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].args, (std::vector<std::int64_t>{c.expected, 0, 0, c.expected, 0, 0})) << c.scale;
  }
  // A shear: b comes from [0][1] and c from [1][0]; the translation row is
  // divided by s, never multiplied.
  vexel::control::ClearJournal();
  // The 9s fill the third column, which must not reach the engine. The translation 8 and -12
  // arrives as 32 and -48, that is, divided by 0.25.
  const CameraMatrix shear = {{{1, 0.5, 9}, {0.25, 1, 9}, {8, -12, 9}}};
  SetCameraMatrix(const_cast<VPP*>(&host.Player()), shear);
  const auto sheared = vexel::control::Calls("VPW_SetCamera");
  ASSERT_EQ(sheared.size(), 1u);
  EXPECT_EQ(sheared[0].args, (std::vector<std::int64_t>{13107, 6553, 3276, 13107, 32, -48}));
  // Values that are no numbers, or too large for the engine's integers, saturate.
  EXPECT_EQ(TruncateSaturating<std::int32_t>(std::nan("")), 0);
  EXPECT_EQ(TruncateSaturating<std::int32_t>(1e300), INT32_MAX);
  EXPECT_EQ(TruncateSaturating<std::int32_t>(-1e300), INT32_MIN);
  EXPECT_EQ(TruncateSaturating<std::int32_t>(-2.9), -2);
}

TEST(CameraMath, MultiplyUsesTheLeftValuesFromBeforeTheCall) {
  CameraMatrix left = {{{1, 2, 0}, {3, 4, 0}, {5, 6, 1}}};
  const CameraMatrix right = {{{2, 0, 0}, {0, 2, 0}, {-10, -20, 1}}};
  CameraMatrix& answer = MultiplyMatrix(left, right);
  EXPECT_EQ(&answer, &left);
  // The last row shows the order of the product: 5 * 2 - 10 = 0 and 6 * 2 - 20 = -8. The result
  // lands in the left operand, which is also what the call returns.
  const double expected[3][3] = {{2, 4, 0}, {6, 8, 0}, {0, -8, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(left.m[i][j], expected[i][j]) << i << j;
}

TEST(CameraMath, AMatrixTimesItselfIsItsSquare) {
  CameraMatrix m = {{{1, 2, 0}, {3, 4, 0}, {5, 6, 1}}};
  // Both operands are the same object, so writing results while still reading would spoil them:
  // with 7 already stored in [0][0], the next element would come out as 7 * 2 + 2 * 4 = 22 instead
  // of 10.
  MultiplyMatrix(m, m);
  const double expected[3][3] = {{7, 10, 0}, {15, 22, 0}, {28, 40, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(m.m[i][j], expected[i][j]) << i << j;
}

TEST_F(Render, TransformRendersIntoTheRectangleAndRestoresTheBitmap) {
  Open(40, 30);
  const float transform[3][3] = {{1, 0, 0}, {0, 1, 0}, {5, 7, 1}};
  const RECT rect{10, 20, 110, 70};
  Picture d(100, 50);
  host.RenderFrameWithTransform(0, d.Bytes(), d.rowBytes, transform, rect);

  const auto cameras = vexel::control::Calls("VPW_SetCamera");
  ASSERT_EQ(cameras.size(), 2u);
  // The translation is the transform's minus the rectangle's corner, (5 - 10, 7 - 20) = (-5, -13),
  // and arrives multiplied by four as -20 and -52. The second camera call puts the plain camera
  // back.
  EXPECT_EQ(cameras[0].args, (std::vector<std::int64_t>{13107, 0, 0, 13107, -20, -52}));
  EXPECT_EQ(cameras[1].args, (std::vector<std::int64_t>{13107, 0, 0, 13107, 0, 0}));
  const auto draws = vexel::control::Calls("VPW_DrawScreen");
  ASSERT_EQ(draws.size(), 1u);
  // The height comes before the width in these arguments.
  EXPECT_EQ(draws[0].args, (std::vector<std::int64_t>{0, 0, 50, 100}));  // the bitmap was 100 x 50
  EXPECT_EQ(host.Width(), 40);
  EXPECT_EQ(host.Height(), 30);
  EXPECT_EQ(host.Bitmap().width, 40);

  // The square (0,5)-(10,15) moves by (5,7) and then by -(10,20): (-5,-8)-(5,2),
  // so only its corner (0,0)-(5,2) lands in the rectangle, delivered bottom-up.
  Picture upright(100, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) upright.pixels[std::size_t(y) * 100 + x] = d.At(x, 49 - y);
  EXPECT_EQ(SquareMismatches(upright, -5, -8, 5, 2, 1.0), 0);
}

TEST_F(Render, TransformScalesThePicture) {
  Open(40, 30);
  const float transform[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 1}};
  Picture d(80, 60);
  host.RenderFrameWithTransform(5, d.Bytes(), d.rowBytes, transform, RECT{0, 0, 80, 60});
  Picture upright(80, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) upright.pixels[std::size_t(y) * 80 + x] = d.At(x, 59 - y);
  EXPECT_EQ(SquareMismatches(upright, 20, 10, 40, 30), 0);  // (10,5)-(20,15) scaled by 2

  // A plain render afterwards shows the movie as it is again.
  Picture plain(40, 30);
  // Rendering without a transform would still show the doubled square if the camera or the bitmap
  // had not been restored.
  host.RenderFrame(5, plain.Bytes(), plain.rowBytes, 40, 30, false);
  EXPECT_EQ(SquareMismatches(plain, 10, 5, 20, 15), 0);
}

TEST_F(Render, TransformGoesToTheFrameAfterTheCameraAndEndsOnItsNeighbour) {
  Open();
  Picture d(10, 10);
  const RECT rect{0, 0, 10, 10};
  struct Case {
    int from, frame;
    // A player already on the wanted frame is first moved off it: 7 to 7 goes 6, 7, 6, while 3 to
    // 7 goes straight to 7 and then 6. The neighbour is the frame before, except for frame 0,
    // which uses 1.
    std::vector<std::int64_t> gotos;
  } cases[] = {{0, 0, {1, 0, 1}}, {7, 7, {6, 7, 6}}, {3, 7, {7, 6}}};
  for (const auto& c : cases) {
    // Puts the player on the starting frame; the journal is cleared afterwards so that this move
    // is not counted.
    host.RenderFrame(c.from, d.Bytes(), 40, 10, 10, false);
    vexel::control::ClearJournal();
    host.RenderFrameWithTransform(c.frame, d.Bytes(), d.rowBytes, kIdentity, rect);
    EXPECT_EQ(GotoFrames(), c.gotos) << c.from << " -> " << c.frame;
    EXPECT_EQ(VPW_CurrentFrame(const_cast<VPP*>(&host.Player())), c.gotos.back());
  }
}

TEST_F(Render, EmptyOrInvertedRectanglesFailCleanly) {
  Open();
  Picture d(10, 10);
  // Covers zero width, zero height and both inversions. The last rectangle is 4294967295 wide,
  // which a 32-bit integer cannot hold, so its width must not wrap into something acceptable.
  for (const RECT& rect : {RECT{0, 0, 0, 10}, RECT{0, 0, 10, 0}, RECT{10, 0, 0, 10}, RECT{0, 10, 10, -5},
                           RECT{INT32_MIN, 0, INT32_MAX, 10}}) {
    EXPECT_EQ(CodeOf([&] { host.RenderFrameWithTransform(1, d.Bytes(), d.rowBytes, kIdentity, rect); }), 5);
  }
  EXPECT_EQ(host.Width(), 40);
  // The rectangle is rejected before the host touches its bitmap, so there is nothing to restore.
  EXPECT_TRUE(vexel::control::Calls("VPW_SetBitmap").empty());
}

TEST_F(Render, ForcedMemoryErrorsFailEveryTenthFrameBeforeTheEngine) {
  Open();
  Picture d(40, 30);
  auto code = [&](int frame) {
    return CodeOf([&] { host.RenderFrame(frame, d.Bytes(), d.rowBytes, 40, 30, false); });
  };
  SetForceMemError("true");
  for (int frame : {0, 10, 20}) {
    vexel::control::ClearJournal();
    EXPECT_EQ(code(frame), 4) << frame;
    // An empty journal shows that the error is raised before any engine call, even for frame 0.
    EXPECT_TRUE(vexel::control::Journal().empty()) << frame;
  }
  for (int frame : {1, 9, 11}) EXPECT_EQ(code(frame), 0) << frame;

  // Only the exact word turns the errors on; these values leave frame 10 rendering normally.
  for (const char* value : {"1", "TRUE", "yes", "", "false"}) {
    SetForceMemError(value);
    EXPECT_EQ(code(10), 0) << value;
  }
  SetForceMemError("true");
  EXPECT_EQ(code(10), 4);
  // The setting takes effect on the next render, without reopening the movie.
  SetForceMemError("false");
  EXPECT_EQ(code(10), 0);
}

TEST_F(Render, AForcedErrorLeavesATransformRenderWithoutEffect) {
  Open();
  SetForceMemError("true");
  Picture d(10, 10);
  // Frame 30 falls under the same every-tenth rule on the transform path, and neither the size nor
  // the engine may have been touched by then.
  EXPECT_EQ(CodeOf([&] { host.RenderFrameWithTransform(30, d.Bytes(), d.rowBytes, kIdentity, RECT{0, 0, 10, 10}); }),
            4);
  EXPECT_EQ(host.Width(), 40);
  EXPECT_TRUE(vexel::control::Journal().empty());
}

TEST(DebugSetting, ReadsOnlyTheLowerCaseWords) {
  auto& db = marrow::debug::DebugDatabase::Instance();
  const marrow::UTF8String key = marrow::AsUTF8("SomeDebugBool");
  // The database is one shared instance, so the key is removed before and after the test to keep
  // entries from leaking between tests.
  db.RemoveEntry(key);
  EXPECT_FALSE(GetDebugBool(db, key, false));
  EXPECT_TRUE(GetDebugBool(db, key, true));  // no entry: the default
  // A value that does not parse as one whole word is false, not the default;
  // one that merely begins with "true" does not parse.
  for (auto [value, expected] : {std::pair<const char*, bool>{"true", true}, {"false", false}, {"1", false},
                                 {"TRUE", false}, {"yes", false}, {"", false}, {"truex", false}, {"true1", false},
                                 {"true false", false}, {"tru", false}, {" true", true}, {"true \t", true}}) {
    db.SetEntry(key, marrow::AsUTF8(value));
    // The default passed is true, so each false here must come from the parsed value. Blanks
    // around the word are accepted, but extra characters or a second word are not.
    EXPECT_EQ(GetDebugBool(db, key, true), expected) << value;
  }
  db.RemoveEntry(key);
}

}  // namespace
