/*
 * Drives a player host on the test thread through opening, querying and destroying a movie, and
 * compares the engine's journal, the outputs and the buffer with what each step should leave.
 * Failures are injected by engine call name, and the code thrown to the caller is checked together
 * with the state that remains. The last two tests need no movie: one compares the callback table
 * entry by entry with the expected functions, the other calls the callbacks directly.
 */
#include <cstring>

#include "PlayerHostFixture.h"
#include "playerhost/ApplicationFuncs.h"

namespace {

using namespace playerhost_test;
using namespace ImporterVexel;
using testsupport::MovingSquareMovie;
using testsupport::TempMovie;

class Movie : public Engine {};

TEST_F(Movie, OpenFillsTheSizeAndLeavesTheOtherOutputs) {
  TempMovie movie(MovingSquareMovie(15, 10, 11, 12.5));
  CountingHost host;
  std::int32_t w = -1, h = -1, third = 77, fourth = 88;
  host.OpenMovie(123, movie.Path().c_str(), w, h, third, fourth);
  EXPECT_EQ(w, 15);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(third, 77);
  EXPECT_EQ(fourth, 88);
  // A row of 15 pixels needs 15 * 4 = 60 bytes but takes 64, so the 10 rows make the 640 bytes
  // checked next.
  EXPECT_EQ(host.Bitmap().rowBytes, 64);
  EXPECT_EQ(host.lastBytes, 640);
  EXPECT_EQ(host.Player().userData, &host);
  EXPECT_NE(host.Player().handle, nullptr);

  std::vector<std::string> calls;
  for (const auto& c : vexel::control::Journal()) calls.push_back(c.call);
  // The comparison covers the order as well as the calls. VPW_Initialize is absent because the
  // fixture clears the journal after it.
  EXPECT_EQ(calls, (std::vector<std::string>{"VPW_NewWithCallbacks", "VPW_SetTransparentBackground", "VPW_SetQuality",
                                             "VPW_LoadMovie", "VPW_StopPlay", "VPW_Suspend", "VPW_GetMovieBounds",
                                             "VPW_SetBitmap", "VPW_SetBitmap", "VPW_DrawScreen"}));
  EXPECT_EQ(vexel::control::Calls("VPW_SetQuality")[0].args, std::vector<std::int64_t>{2});
  EXPECT_EQ(vexel::control::Calls("VPW_LoadMovie")[0].args, (std::vector<std::int64_t>{0, 1}));

  std::int32_t frames = -1;
  double rate = -1;
  host.GetFrameCountAndRate(frames, rate);
  EXPECT_EQ(frames, 11);
  EXPECT_DOUBLE_EQ(rate, 12.5);
  host.DestroyPlayer();
  EXPECT_EQ(host.Player().userData, nullptr);
  EXPECT_EQ(host.Pixels(), nullptr);
  EXPECT_EQ(vexel::control::LivePlayers(), 0);
}

TEST_F(Movie, ARateOfZeroIsPassedOn) {
  // The last argument is the frame rate; zero must come back as it is, not as an error or a
  // substitute.
  TempMovie movie(MovingSquareMovie(15, 10, 3, 0));
  CountingHost host;
  std::int32_t w, h, third, fourth;
  host.OpenMovie(0, movie.Path().c_str(), w, h, third, fourth);
  std::int32_t frames = -1;
  double rate = -1;
  host.GetFrameCountAndRate(frames, rate);
  EXPECT_EQ(rate, 0.0);
  host.DestroyPlayer();
}

TEST_F(Movie, AFailedOpenLeavesTheOutputsAndReleasesThePlayer) {
  TempMovie movie(MovingSquareMovie(15, 10));
  // Fail each step after the player exists; the load failure before any output.
  for (const char* step : {"VPW_SetTransparentBackground", "VPW_SetQuality", "VPW_LoadMovie", "VPW_StopPlay",
                           "VPW_Suspend", "VPW_GetMovieBounds", "VPW_SetBitmap", "VPW_DrawScreen"}) {
    // Disarms whatever the step before left armed, so that each pass fails at its own call.
    vexel::control::ClearFailures();
    vexel::control::FailCall(step);
    CountingHost host;
    std::int32_t w = -1, h = -2, third = -3, fourth = -4;
    EXPECT_EQ(CodeOf([&] { host.OpenMovie(0, movie.Path().c_str(), w, h, third, fourth); }), 5) << step;
    // Only the load failure promises untouched sizes; for the other steps w and h are left
    // unchecked, while third and fourth must survive them all.
    if (std::strcmp(step, "VPW_LoadMovie") == 0) {
      EXPECT_EQ(w, -1);
      EXPECT_EQ(h, -2);
    }
    EXPECT_EQ(third, -3);
    EXPECT_EQ(fourth, -4);
    EXPECT_EQ(vexel::control::LivePlayers(), 0) << step;
    EXPECT_EQ(host.Pixels(), nullptr) << step;
  }
  vexel::control::ClearFailures();
  vexel::control::FailCall("VPW_NewWithCallbacks");
  CountingHost host;
  std::int32_t w = -1, h = -1, third = 0, fourth = 0;
  EXPECT_EQ(CodeOf([&] { host.OpenMovie(0, movie.Path().c_str(), w, h, third, fourth); }), 5);
  // The same host is used again after its failed open, now with a path that does not exist;
  // neither attempt may write w.
  EXPECT_EQ(CodeOf([&] { host.OpenMovie(0, "/no/such.vxm", w, h, third, fourth); }), 5);
  EXPECT_EQ(w, -1);
}

TEST_F(Movie, AFailedDestroyLeavesThePlayerAndItsBuffer) {
  TempMovie movie(MovingSquareMovie(15, 10));
  CountingHost host;
  std::int32_t w, h, third, fourth;
  host.OpenMovie(0, movie.Path().c_str(), w, h, third, fourth);
  // The failure applies to one call: the first destroy throws and keeps the player record and
  // pixels, so that the second can still finish the job.
  vexel::control::FailCall("VPW_Destroy");
  EXPECT_EQ(CodeOf([&] { host.DestroyPlayer(); }), 5);
  EXPECT_EQ(host.Player().userData, &host);
  EXPECT_NE(host.Pixels(), nullptr);
  host.DestroyPlayer();
  EXPECT_EQ(host.Pixels(), nullptr);
}

TEST(ApplicationFuncs, HoldsThe39EntriesInTheirPlaces) {
  FillApplicationFuncs();
  using F = VPCallback;
  // The callbacks have different signatures, so they are cast to one pointer type just to compare
  // addresses; nothing is called through it.
  const F t = reinterpret_cast<F>(&CallbackReturnTrue), f = reinterpret_cast<F>(&CallbackReturnFalse),
          z = reinterpret_cast<F>(&CallbackReturnZero), n = reinterpret_cast<F>(&CallbackDoNothing);
  const F expected[39] = {t, reinterpret_cast<F>(&CallbackAllocate), reinterpret_cast<F>(&CallbackFree),
                          reinterpret_cast<F>(&CallbackScreenSize), z, z, z, z, z,
                          reinterpret_cast<F>(&CallbackForwardA), reinterpret_cast<F>(&CallbackForwardB), z, z, t, z, z,
                          z, z, z, z, z, reinterpret_cast<F>(&CallbackClearThird), n, z,
                          reinterpret_cast<F>(&CallbackClearSecond), f, f, n, n, z, z, z, z, z, z, z, z, n, n};
  // Reads the table by byte offset instead of by member name, which pins the layout to 8-byte
  // entries: entry 21, CallbackClearThird, must sit at byte 168.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&applicationFuncs);
  for (int i = 0; i < 39; ++i) {
    F at;
    std::memcpy(&at, bytes + 8 * i, sizeof at);
    EXPECT_EQ(at, expected[i]) << "entry " << i;
  }
}

TEST(ApplicationFuncs, CallbacksAnswerAsTheEngineExpects) {
  EXPECT_TRUE(CallbackReturnTrue());
  EXPECT_FALSE(CallbackReturnFalse());
  EXPECT_EQ(CallbackReturnZero(), 0u);
  EXPECT_EQ(CallbackAllocate(-1), nullptr);
  void* block = CallbackAllocate(64);
  ASSERT_NE(block, nullptr);
  // Writes the whole block, so that it must really hold the 64 bytes asked for.
  std::memset(block, 1, 64);
  EXPECT_EQ(CallbackFree(block), 0);
  EXPECT_EQ(CallbackFree(nullptr), 0);
  // Starting from all ones shows that the full 64 bits are cleared, not just the lower half.
  std::uint64_t cleared = ~0ull;
  CallbackClearThird(nullptr, nullptr, &cleared);
  EXPECT_EQ(cleared, 0u);
  cleared = ~0ull;
  EXPECT_EQ(CallbackClearSecond(nullptr, &cleared), 0);
  EXPECT_EQ(cleared, 0u);

  KinetraHostApp host;
  // No movie is opened here: the size callback finds the host through the record and reports the
  // bitmap size set by this call.
  host.ResizeBitmap(320, 240);
  VPP record{nullptr, &host};
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(CallbackScreenSize(&record, &w, &h), 0);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  EXPECT_EQ(CallbackForwardA(&record, 5, 6), 0);
  EXPECT_EQ(CallbackForwardB(&record, 5, 6), 0);
}

}  // namespace
