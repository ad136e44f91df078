/*
 * Drives the VPW_ calls of a movie player through a shared fixture. Open loads a movie file and
 * can hand back the bitmap it draws into, a go-to chooses the frame and takes up the camera, and a
 * draw writes pixels that the tests read back one by one. Failures come back as error codes, and
 * the functions in vexel::control show what the engine kept of them: the last message, the
 * recorded calls, and the counts of live players and of calls from a wrong thread. The calls must
 * come from the thread that opened the player, and a draw needs a bitmap whose size agrees with
 * the one the host reports.
 */
#include <cmath>
#include <cstdint>
#include <thread>

#include "EngineHarness.h"
#include "support/LottieMovies.h"
#include "support/TempMovie.h"

namespace {

using engine_test::Picture;
using engine_test::Engine;
using testsupport::MovingSquareLottie;
using testsupport::MovingSquareMovie;
using testsupport::TempMovie;

constexpr std::uint32_t kRed = 0xFFFF0000;    // premultiplied opaque red
// Neither red nor zero, so a pixel that was cleared or painted with some background is told apart
// from one that was left alone.
constexpr std::uint32_t kPrior = 0x11223344;  // what the bitmap held before

// The camera the module would send for a scale and a translation at quality 2.
VPMatrix CameraFor(double scale, double tx, double ty) {
  // Two to the power of the quality, so 4 at quality 2. CameraFor(2, 4, 6) gives a scale of 4 * 2
  // / 20 * 65536 = 26214.4, cut to 26214, and translations of 4 * 16 / 4 = 16 and 6 * 16 / 4 = 24.
  const double s = 4;
  return VPMatrix{std::int32_t(s * scale / 20 * 65536), 0, 0, std::int32_t(s * scale / 20 * 65536),
                  std::int32_t(tx * 16 / s), std::int32_t(ty * 16 / s)};
}

// Whether the bitmap shows the red square over (left, top)-(right, bottom) in
// bitmap pixels and the prior contents elsewhere, one pixel of edge excepted.
void ExpectSquare(const Picture& b, double left, double top, double right, double bottom) {
  // Wrong pixels are counted and asserted once, so a misplaced square gives one failure that names
  // its bounds and not one for every pixel.
  int wrong = 0;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      // Pixels are judged at their centres. For a square from 0 to 10, columns 1 to 8 (centres 1.5
      // to 8.5) must be red and columns from 11 on must be prior contents; columns 0, 9 and 10 are
      // not judged, which leaves room for a softened edge.
      const double cx = x + 0.5, cy = y + 0.5;
      const bool inside = cx > left + 1 && cx < right - 1 && cy > top + 1 && cy < bottom - 1;
      const bool outside = cx < left - 1 || cx > right + 1 || cy < top - 1 || cy > bottom + 1;
      if (inside && b.At(x, y) != kRed) ++wrong;
      if (outside && b.At(x, y) != kPrior) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "square expected at " << left << ", " << top << " - " << right << ", " << bottom;
}

// Frames count from 0, so the last of the 11 is frame 10. The square moves two pixels a frame: at
// frame 5 it covers columns 10 to 19.
TEST_F(Engine, DrawsTheFrameItWasSentToOverPriorContents) {
  TempMovie movie(MovingSquareMovie());
  Picture* b = nullptr;
  // Open stores the bitmap's address in b. The test fills and reads the pixels through it and does
  // not free it.
  Open(movie.Path(), &b);
  EXPECT_EQ(VPW_TotalFrames(&player), 11);
  EXPECT_DOUBLE_EQ(VPW_GetFrameRate(&player), 10.0);
  EXPECT_EQ(VPW_CurrentFrame(&player), 0);
  for (int frame : {0, 5, 10}) {
    // Drawing leaves pixels beside the square as they were, so without this refill the square of
    // frame 0 would still stand in columns 0 to 9 when frame 5 is checked.
    std::fill(b->pixels.begin(), b->pixels.end(), kPrior);
    ASSERT_EQ(VPW_GotoFrame(&player, frame), 0);
    ASSERT_EQ(Draw(*b), 0);
    const double x = 2.0 * frame;  // 0 to 20 over ten frames
    ExpectSquare(*b, x, 5, x + 10, 15);
  }
}

TEST_F(Engine, GoingPastTheEndStopsOnTheLastFrameAndNegativeFramesFail) {
  TempMovie movie(MovingSquareMovie());
  Open(movie.Path());
  // Frame 50 is clamped to 10 and the call still answers 0, so a caller that needs to know where
  // it landed has to ask VPW_CurrentFrame.
  EXPECT_EQ(VPW_GotoFrame(&player, 50), 0);
  EXPECT_EQ(VPW_CurrentFrame(&player), 10);
  // Unlike a frame past the end, a negative one is not clamped: the call fails and the player
  // stays on the frame it had.
  EXPECT_EQ(VPW_GotoFrame(&player, -1), vexel::control::kBadFrame);
  EXPECT_EQ(VPW_CurrentFrame(&player), 10);
}

TEST_F(Engine, ACameraShowsFromTheNextGoToOnly) {
  // Larger than the 40 x 30 stage used elsewhere, because the scaled square reaches down to row 36
  // and would be cut off at 30.
  TempMovie movie(MovingSquareMovie(80, 60));
  Picture* b = nullptr;
  Open(movie.Path(), &b);
  const VPMatrix camera = CameraFor(2, 4, 6);
  // Answers 0 at once although nothing shows yet: the camera waits for the next go-to, as the
  // first draw below proves.
  ASSERT_EQ(VPW_SetCamera(&player, &camera), 0);
  std::fill(b->pixels.begin(), b->pixels.end(), kPrior);
  ASSERT_EQ(Draw(*b), 0);
  ExpectSquare(*b, 0, 5, 10, 15);  // no go-to yet: the old camera

  // The player is on frame 0 already, so this go-to changes no position. It must still take up the
  // waiting camera; skipping a go-to to the current frame as needless would break that.
  ASSERT_EQ(VPW_GotoFrame(&player, 0), 0);
  std::fill(b->pixels.begin(), b->pixels.end(), kPrior);
  ASSERT_EQ(Draw(*b), 0);
  ExpectSquare(*b, 4, 16, 24, 36);  // (0,5)-(10,15) scaled by 2, moved by (4, 6)
}

TEST_F(Engine, DrawsOnlyTheRegionItIsGivenAndRefusesOthers) {
  TempMovie movie(MovingSquareMovie(40, 30));
  Picture* b = nullptr;
  Open(movie.Path(), &b);
  std::fill(b->pixels.begin(), b->pixels.end(), kPrior);
  // The order is top, left, bottom, right, with bottom and right excluded, so this covers rows 0
  // to 9 over the full width. The square fills rows 5 to 14: its pixel at row 7 turns red, and the
  // one at row 12 lies below the region and keeps its contents.
  ASSERT_EQ(VPW_DrawScreen(&player, 0, 0, 10, 40), 0);  // top rows only
  EXPECT_EQ(b->At(5, 7), kRed);
  EXPECT_EQ(b->At(5, 12), kPrior);
  // Bottom 40 lies beyond the 30 rows. The region is refused and not cut down to fit, as is the
  // negative top in the next call.
  EXPECT_EQ(VPW_DrawScreen(&player, 0, 0, 40, 30), vexel::control::kBadRegion);  // width and height swapped
  EXPECT_EQ(VPW_DrawScreen(&player, -1, 0, 30, 40), vexel::control::kBadRegion);
  EXPECT_FALSE(vexel::control::LastError().empty());
}

TEST_F(Engine, ChecksTheBitmapAndTheHostScreenSize) {
  TempMovie movie(MovingSquareMovie());
  Picture* b = nullptr;
  Open(movie.Path(), &b);
  VPBitmap bad = testsupport::DescriptorOf(*b);
  bad.bitsPerComponent = 0;
  EXPECT_EQ(VPW_SetBitmap(&player, &bad), vexel::control::kBadBitmap);
  // Starts again from a good descriptor, so that the row length is the one thing wrong with it.
  bad = testsupport::DescriptorOf(*b);
  // Four bytes hold a single 32-bit pixel, less than a row of this bitmap needs.
  bad.rowBytes = 4;
  EXPECT_EQ(VPW_SetBitmap(&player, &bad), vexel::control::kBadBitmap);
  EXPECT_EQ(VPW_SetBitmap(&player, nullptr), vexel::control::kBadBitmap);

  screen.width = 99;  // the host reports another size than the bitmap's
  // The host's size is compared when drawing, so a change after the bitmap was set is still
  // noticed.
  EXPECT_EQ(Draw(*b), vexel::control::kScreenMismatch);
  screen.width = b->width;
  // Succeeds after three refused bitmaps, which shows that a refused VPW_SetBitmap leaves the one
  // set before in use.
  EXPECT_EQ(Draw(*b), 0);
  EXPECT_EQ(VPW_FreeBuffer(&player), 0);
  EXPECT_EQ(Draw(*b), vexel::control::kNoBitmap);
}

TEST_F(Engine, UsesTheHostAllocatorForItsPlayers) {
  // The allocation count is compared with its value before the player exists, so the test does not
  // depend on what was allocated earlier.
  const long before = testsupport::EngineAllocations();
  TempMovie movie(MovingSquareMovie());
  Open(movie.Path());
  EXPECT_EQ(testsupport::EngineAllocations(), before + 1);
  EXPECT_EQ(vexel::control::LivePlayers(), 1);
  // Destroying gives the block back to the host's allocator and also clears the handle in the
  // caller's struct.
  EXPECT_EQ(VPW_Destroy(&player), 0);
  EXPECT_EQ(player.handle, nullptr);
  EXPECT_EQ(testsupport::EngineAllocations(), before);
  EXPECT_EQ(vexel::control::LivePlayers(), 0);
}

TEST_F(Engine, CallsFromASecondThreadFailAndAreRecorded) {
  TempMovie movie(MovingSquareMovie());
  Open(movie.Path());  // this thread is now the engine's
  const long before = vexel::control::WrongThreadCalls();
  // Starts as 0, the code for success, so the check below can pass only if the other thread's call
  // stored its error here.
  VPError fromOther = 0;
  std::thread other([&] { fromOther = VPW_GotoFrame(&player, 3); });
  // The join must come before fromOther is read; until then the other thread may still be writing
  // it.
  other.join();
  EXPECT_EQ(fromOther, vexel::control::kWrongThread);
  EXPECT_EQ(vexel::control::WrongThreadCalls(), before + 1);
  // The refused call must not have moved the player to frame 3.
  EXPECT_EQ(VPW_CurrentFrame(&player), 0);
  // A refused call is recorded like any other, with its result. Its arguments hold the frame and
  // leave out the player, and the count of one shows that Open makes no go-to of its own.
  const auto gotos = vexel::control::Calls("VPW_GotoFrame");
  ASSERT_EQ(gotos.size(), 1u);
  EXPECT_EQ(gotos[0].result, vexel::control::kWrongThread);
  EXPECT_EQ(gotos[0].args, std::vector<std::int64_t>{3});
}

TEST_F(Engine, CallsBeforeInitializeFail) {
  VPW_Shutdown();
  EXPECT_EQ(VPW_NewWithCallbacks(&player, testsupport::EngineCallbacks()), vexel::control::kNotInitialized);
  // Undoes the shutdown above, so the engine is initialized again when the test ends.
  ASSERT_EQ(VPW_Initialize(), 0);
}

TEST_F(Engine, ForcedFailuresHitTheChosenCall) {
  TempMovie movie(MovingSquareMovie());
  Open(movie.Path());
  // Lets one go-to through, fails the next with 77 and then lets calls pass again. The chosen
  // error reaches the caller unchanged.
  vexel::control::FailCall("VPW_GotoFrame", 77, 1, 1);
  EXPECT_EQ(VPW_GotoFrame(&player, 1), 0);
  EXPECT_EQ(VPW_GotoFrame(&player, 2), 77);
  EXPECT_EQ(VPW_GotoFrame(&player, 3), 0);
  EXPECT_EQ(VPW_CurrentFrame(&player), 3);
}

// In these rows 12 stands for text that is not JSON or a member that is missing or malformed, 13
// for a version other than 1, and 14 for a well-formed number out of range. A rate of 5000 is
// therefore 14, while 1e999 is 12: it does not fit a double, so parsing already fails.
TEST_F(Engine, BadMoviesFailCleanlyWithAMessage) {
  struct Case {
    const char* name;
    std::string text;
    VPError error;
  } cases[] = {
      {"empty", "", 12},
      {"truncated", MovingSquareMovie().substr(0, 60), 12},
      {"not an object", "[1,2,3]", 12},
      {"not json", "VXM1 binary", 12},
      {"other format", R"({"format":"quorvex","version":1,"width":1,"height":1,"frameRate":1,"frameCount":1})", 12},
      {"unknown version", R"({"format":"vxm","version":2,"width":1,"height":1,"frameRate":1,"frameCount":1})", 13},
      {"zero width", R"({"format":"vxm","version":1,"width":0,"height":1,"frameRate":1,"frameCount":1})", 14},
      {"huge height", R"({"format":"vxm","version":1,"width":1,"height":20000,"frameRate":1,"frameCount":1})", 14},
      {"negative count", R"({"format":"vxm","version":1,"width":1,"height":1,"frameRate":1,"frameCount":-1})", 14},
      {"negative rate", R"({"format":"vxm","version":1,"width":1,"height":1,"frameRate":-2,"frameCount":1})", 14},
      {"rate too large for a number", R"({"format":"vxm","version":1,"width":1,"height":1,"frameRate":1e999,"frameCount":1})", 12},
      {"rate too high", R"({"format":"vxm","version":1,"width":1,"height":1,"frameRate":5000,"frameCount":1})", 14},
      {"deep nesting", std::string(5000, '[') + std::string(5000, ']'), 12},
      {"missing member", R"({"format":"vxm","version":1,"width":1,"height":1,"frameCount":1})", 12},
      {"bad shape", R"({"format":"vxm","version":1,"width":1,"height":1,"frameRate":1,"frameCount":1,
                       "shapes":[{"type":"star","fill":"#fff","keyframes":[{"frame":0}]}]})", 12},
      {"bad colour", R"({"format":"vxm","version":1,"width":1,"height":1,"frameRate":1,"frameCount":1,
                       "shapes":[{"type":"rect","width":1,"height":1,"fill":"red","keyframes":[{"frame":0}]}]})", 12},
      {"no keyframes", R"({"format":"vxm","version":1,"width":1,"height":1,"frameRate":1,"frameCount":1,
                       "shapes":[{"type":"rect","width":1,"height":1,"fill":"#ff0000","keyframes":[]}]})", 12},
  };
  // One player takes all the bad movies in turn, so a refused load must leave it able to try the
  // next.
  ASSERT_EQ(VPW_NewWithCallbacks(&player, testsupport::EngineCallbacks()), 0);
  for (const auto& c : cases) {
    TempMovie movie(c.text, "bad");
    EXPECT_EQ(VPW_LoadMovie(&player, 0, movie.Path().c_str(), true), c.error) << c.name;
    // The message has to name the file, since the code alone does not say which movie was refused.
    EXPECT_NE(vexel::control::LastError().find(movie.Path()), std::string::npos) << c.name;
  }
  EXPECT_EQ(VPW_LoadMovie(&player, 0, "/no/such/movie.vxm", true), 10);
  EXPECT_EQ(VPW_LoadMovie(&player, 0, testing::TempDir().c_str(), true), 11);  // a directory
  EXPECT_EQ(VPW_LoadMovie(&player, 0, nullptr, true), vexel::control::kBadArgument);
  // Values no movie could have, so a failed call that wrote its outputs would show.
  std::int32_t w = -1, h = -1;
  // Every load above failed, so the player still has no movie and w keeps its -1.
  EXPECT_EQ(VPW_GetMovieBounds(&player, &w, &h), vexel::control::kNoMovie);
  EXPECT_EQ(w, -1);
}

}  // namespace

namespace {

// A movie whose one opaque square covers the whole 40 x 30 stage.
std::string FullStageMovie() {
  return R"({"format":"vxm","version":1,"width":40,"height":30,"frameRate":10,"frameCount":2,
    "shapes":[{"type":"rect","width":40,"height":30,"fill":"#ff0000","keyframes":[{"frame":0,"x":0,"y":0}]}]})";
}

// The shape reaches the stage's own edges, so each pixel can be judged exactly, without the one
// pixel of tolerance ExpectSquare allows. For 5, 7, 12, 33 rows 5 to 11 and columns 7 to 32 must
// turn red: 7 * 26 = 182 pixels.
TEST_F(Engine, DrawsEveryPixelOfTheRegionUpToItsLastRowAndColumn) {
  TempMovie movie(FullStageMovie());
  Picture* b = nullptr;
  Open(movie.Path(), &b);
  struct Case {
    std::int32_t top, left, bottom, right;
  } cases[] = {{0, 0, 30, 40}, {0, 0, 10, 40}, {0, 0, 30, 20}, {5, 7, 12, 33}};
  for (const auto& c : cases) {
    std::fill(b->pixels.begin(), b->pixels.end(), kPrior);
    ASSERT_EQ(VPW_DrawScreen(&player, c.top, c.left, c.bottom, c.right), 0);
    int wrong = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool inside = y >= c.top && y < c.bottom && x >= c.left && x < c.right;
        wrong += b->At(x, y) != (inside ? kRed : kPrior);
      }
    }
    EXPECT_EQ(wrong, 0) << c.top << ", " << c.left << ", " << c.bottom << ", " << c.right;
  }
}

TEST_F(Engine, CallsOnANullOrDestroyedPlayerAnswerTheirError) {
  TempMovie movie(MovingSquareMovie());
  Open(movie.Path());
  // A copy of the struct with the same handle. Destroying through the copy clears the copy's
  // handle alone, so the fixture's player would go on holding the address of a destroyed player;
  // it is cleared by hand below.
  VPP destroyed = player;
  ASSERT_EQ(VPW_Destroy(&destroyed), 0);
  player.handle = nullptr;
  VPBitmap bitmap{};
  VPMatrix camera{};
  std::int32_t w = 0, h = 0;
  // The cast gives both list elements the type VPP*, without which the type of the list could not
  // be deduced.
  for (VPP* vpp : {static_cast<VPP*>(nullptr), &destroyed}) {
    // The calls run here, in the order listed, while the array is built; the loop below just looks
    // at their answers.
    const std::pair<const char*, VPError> answers[] = {
        {"VPW_SetTransparentBackground", VPW_SetTransparentBackground(vpp, true)},
        {"VPW_SetQuality", VPW_SetQuality(vpp, 2)},
        {"VPW_LoadMovie", VPW_LoadMovie(vpp, 0, movie.Path().c_str(), true)},
        {"VPW_StopPlay", VPW_StopPlay(vpp)},
        {"VPW_Suspend", VPW_Suspend(vpp)},
        {"VPW_GetMovieBounds", VPW_GetMovieBounds(vpp, &w, &h)},
        {"VPW_SetBitmap", VPW_SetBitmap(vpp, &bitmap)},
        {"VPW_FreeBuffer", VPW_FreeBuffer(vpp)},
        {"VPW_GotoFrame", VPW_GotoFrame(vpp, 1)},
        {"VPW_SetCamera", VPW_SetCamera(vpp, &camera)},
        {"VPW_DrawScreen", VPW_DrawScreen(vpp, 0, 0, 1, 1)},
        {"VPW_Destroy", VPW_Destroy(vpp)},
    };
    for (const auto& [name, error] : answers) {
      EXPECT_EQ(error, vexel::control::kBadPlayer) << name << (vpp ? " on a destroyed player" : " on null");
      // The last record is the one to check, because Open has already made some of these calls
      // successfully. Each name stands once in the table, so the last record of a name belongs to
      // this round.
      const auto calls = vexel::control::Calls(name);
      ASSERT_FALSE(calls.empty()) << name;
      EXPECT_EQ(calls.back().result, vexel::control::kBadPlayer) << name;
    }
  }
}

// Quality is 0 to 3 (the camera's fixed point shifts by it); a value outside
// is refused and leaves the quality as it was.
TEST_F(Engine, QualityIsZeroToThreeAndARefusedOneChangesNothing) {
  ASSERT_EQ(VPW_NewWithCallbacks(&player, testsupport::EngineCallbacks()), 0);
  for (std::int32_t quality : {0, 1, 2, 3}) {
    EXPECT_EQ(VPW_SetQuality(&player, quality), 0) << quality;
    EXPECT_EQ(VPW_GetQuality(&player), quality);
  }
  for (std::int32_t quality : {-1, 4, 31, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(VPW_SetQuality(&player, quality), vexel::control::kBadArgument) << quality;
    // 3 is the last quality the loop above set, and each refusal must leave it standing.
    EXPECT_EQ(VPW_GetQuality(&player), 3) << quality;
  }
}

// Both dialects refuse rates a host's time base cannot state; a Lottie rate
// written in single precision counts as the three decimals it stands for.
TEST_F(Engine, RatesUnderAHundredthAreRefusedAndLottieRatesLoseTheirFloatNoise) {
  // The rows fence in the rounding of Lottie rates: 5e-6 from a three-decimal value is rounded
  // away, 3e-5 is kept. Rounding comes before the range check, so 1000.000005 becomes 1000 and
  // loads, while 0.000005 becomes 0 and is refused.
  struct Case {
    bool lottie;
    const char* rate;  // as written in the file
    VPError error;
    double reported;  // the rate the engine reports once loaded
  } cases[] = {
      {false, "0", 0, 0},  // VXM's "no rate"
      {false, "0.01", 0, 0.01},
      {false, "0.0099", 14, 0},
      {false, "0.009", 14, 0},
      {false, "1e-9", 14, 0},
      {false, "1000", 0, 1000},
      {false, "23.9759979", 0, 23.9759979},  // a VXM rate is what it says
      {true, "0.01", 0, 0.01},
      {true, "0.009", 14, 0},
      {true, "1e-9", 14, 0},
      {true, "0", 14, 0},
      {true, "0.000005", 14, 0},  // near 0: 0, and refused
      {true, "23.9759979", 0, 23.976},
      {true, "29.9700012", 0, 29.97},
      {true, "59.9400024", 0, 59.94},
      {true, "24.0000001", 0, 24},
      {true, "12.345", 0, 12.345},
      {true, "29.97002997", 0, 29.97002997},  // 30000/1001 lies 3e-5 from 29.97: kept
      {true, "1000.000005", 0, 1000},
  };
  ASSERT_EQ(VPW_NewWithCallbacks(&player, testsupport::EngineCallbacks()), 0);
  for (const Case& c : cases) {
    const std::string name = std::string(c.lottie ? "Lottie fr " : "VXM frameRate ") + c.rate;
    std::string text = c.lottie ? MovingSquareLottie() : MovingSquareMovie();
    const std::string member = c.lottie ? "\"fr\":" : "\"frameRate\":";
    // Replaces the text between the member's colon and the next comma, so "frameRate":10, becomes
    // "frameRate":0.0099, for that row. This needs the member to be present, written without a
    // space before its colon, and followed by a comma.
    const std::size_t at = text.find(member) + member.size();
    text.replace(at, text.find(',', at) - at, c.rate);
    TempMovie movie(text, "rate");
    ASSERT_EQ(VPW_LoadMovie(&player, 0, movie.Path().c_str(), true), c.error) << name;
    if (c.error != 0) {
      const std::string limit = c.lottie ? "\"fr\" must lie between 0.01 and 1000"
                                         : "frameRate must be 0 or lie between 0.01 and 1000";
      EXPECT_NE(vexel::control::LastError().find(limit), std::string::npos) << name << ": " << vexel::control::LastError();
      continue;
    }
    // Compared exactly, without tolerance: a rounded 23.9759979 must be the very double that the
    // literal 23.976 gives.
    EXPECT_EQ(VPW_GetFrameRate(&player), c.reported) << name;
  }
}

}  // namespace
