// The player host reached from host threads through the executor's worker.
#include <thread>

#include "PlayerHostFixture.h"
#include "executor/MarshalledCalls.h"
#include "executor/SingleThreadExecutor.h"

namespace {

using namespace playerhost_test;
using namespace ImporterVexel;
using testsupport::MovingSquareMovie;
using testsupport::TempMovie;

// Runs each test with a worker executor in place, so that the Marshal calls carry their work to
// that thread. The count of wrong-thread calls is taken once the executor is set and compared
// before it goes, because the base class initializes and shuts down the engine directly on the
// test thread.
class Marshal : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    ExchangeExecutor(new SingleThreadExecutor);
    wrongThreadCalls = vexel::control::WrongThreadCalls();
  }
  void TearDown() override {
    EXPECT_EQ(vexel::control::WrongThreadCalls(), wrongThreadCalls) << "the engine was called off the worker";
    // Swapping in null hands back the worker executor, which is then deleted. The null left behind
    // is also what MarshalWithoutExecutor asserts before it starts.
    delete ExchangeExecutor(nullptr);
    Engine::TearDown();
  }
  long wrongThreadCalls = 0;
};

TEST_F(Marshal, OutputsComeBackToTheCaller) {
  TempMovie movie(MovingSquareMovie(40, 30, 11, 10));
  KinetraHostApp host;
  std::int32_t w = 0, h = 0, third = 5, fourth = 6;
  MarshalOpenMovie(&host, 0, movie.Path().c_str(), w, h, third, fourth);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  EXPECT_EQ(third, 5);
  EXPECT_EQ(fourth, 6);
  std::int32_t frames = 0;
  double rate = 0;
  MarshalGetFramesAndRate(&host, frames, rate);
  EXPECT_EQ(frames, 11);
  EXPECT_DOUBLE_EQ(rate, 10.0);
  MarshalDestroyPlayer(&host);
  EXPECT_EQ(host.Pixels(), nullptr);
  // Every engine call ran on one thread, the worker, not this one.
  const auto journal = vexel::control::Journal();
  // An empty journal would let the loop below pass without checking a single call.
  ASSERT_FALSE(journal.empty());
  for (const auto& call : journal) EXPECT_NE(call.thread, std::this_thread::get_id()) << call.call;
}

TEST_F(Marshal, FailuresArriveWithTheirCodes) {
  KinetraHostApp host;
  std::int32_t w = -1, h = -1, third = 0, fourth = 0;
  // The open fails before any size is written, so w still holds its -1.
  EXPECT_EQ(CodeOf([&] { MarshalOpenMovie(&host, 0, "/no/such/movie.vxm", w, h, third, fourth); }), 5);
  EXPECT_EQ(w, -1);

  TempMovie movie(MovingSquareMovie());
  MarshalOpenMovie(&host, 0, movie.Path().c_str(), w, h, third, fourth);
  Picture d(40, 30);
  SetForceMemError("true");
  // Frames 10 and 20 are multiples of ten, which the forced memory error turns into code 4 on both
  // render paths.
  EXPECT_EQ(CodeOf([&] { MarshalRender(&host, 10, d.Bytes(), d.rowBytes, 40, 30, false); }), 4);
  EXPECT_EQ(CodeOf([&] { MarshalRenderWithTransform(&host, 20, d.Bytes(), d.rowBytes, nullptr, RECT{0, 0, 4, 4}); }),
            4);
  SetForceMemError(nullptr);
  // The injected failure hits one call only: the same render repeated two lines down succeeds
  // without ClearFailures.
  vexel::control::FailCall("VPW_DrawScreen");
  EXPECT_EQ(CodeOf([&] { MarshalRender(&host, 3, d.Bytes(), d.rowBytes, 40, 30, false); }), 5);
  MarshalRender(&host, 3, d.Bytes(), d.rowBytes, 40, 30, false);  // the host stays usable
  // The square starts at x = 2 * frame, so frame 3 puts it at (6,5)-(16,15).
  EXPECT_EQ(SquareMismatches(d, 6, 5, 16, 15), 0);
  MarshalDestroyPlayer(&host);
}

TEST_F(Marshal, RenderedPixelsMatchTheMovieOnBothPaths) {
  TempMovie movie(MovingSquareMovie(40, 30));
  KinetraHostApp host;
  std::int32_t w, h, third, fourth;
  MarshalOpenMovie(&host, 0, movie.Path().c_str(), w, h, third, fourth);
  Picture plain(40, 30);
  MarshalRender(&host, 8, plain.Bytes(), plain.rowBytes, 40, 30, false);
  EXPECT_EQ(SquareMismatches(plain, 16, 5, 26, 15), 0);

  const float transform[3][3] = {{1, 0, 0}, {0, 1, 0}, {3, 4, 1}};
  Picture bottomUp(30, 20);
  MarshalRenderWithTransform(&host, 8, bottomUp.Bytes(), bottomUp.rowBytes, transform, RECT{10, 2, 40, 22});
  // The transform path delivers rows bottom-up, so row y of the upright copy is row 19 - y of the
  // 20 delivered.
  Picture upright(30, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) upright.pixels[std::size_t(y) * 30 + x] = bottomUp.At(x, 19 - y);
  // (16,5)-(26,15) moved by (3,4), seen from the rectangle's corner (10,2).
  EXPECT_EQ(SquareMismatches(upright, 9, 7, 19, 17), 0);
  MarshalDestroyPlayer(&host);
}

TEST_F(Marshal, TwoHostThreadsRenderTwoFilesAtOnce) {
  TempMovie small(MovingSquareMovie(40, 30)), large(MovingSquareMovie(64, 48));
  KinetraHostApp a, b;
  std::int32_t w, h, third, fourth;
  MarshalOpenMovie(&a, 0, small.Path().c_str(), w, h, third, fourth);
  MarshalOpenMovie(&b, 0, large.Path().c_str(), w, h, third, fourth);
  int wrongA = 0, wrongB = 0;
  // Each thread has its own host, picture and counter. The counters can be plain ints because they
  // are read only after both joins.
  auto renderer = [](KinetraHostApp* host, int width, int height, int* wrong) {
    for (int i = 0; i < 60; ++i) {
      const int frame = i % 11;
      Picture d(width, height);
      MarshalRender(host, frame, d.Bytes(), d.rowBytes, width, height, false);
      *wrong += SquareMismatches(d, 2.0 * frame, 5, 2.0 * frame + 10, 15) != 0;
    }
  };
  std::thread ta(renderer, &a, 40, 30, &wrongA), tb(renderer, &b, 64, 48, &wrongB);
  ta.join();
  tb.join();
  EXPECT_EQ(wrongA, 0);
  EXPECT_EQ(wrongB, 0);
  MarshalDestroyPlayer(&a);
  MarshalDestroyPlayer(&b);
}

// A plain TEST, so no fixture installs an executor; the call must then report code 5 to its
// caller.
TEST(MarshalWithoutExecutor, FailsWithFiveInsteadOfCrashing) {
  ASSERT_EQ(CurrentExecutor(), nullptr);
  KinetraHostApp host;
  std::int32_t frames = 0;
  double rate = 0;
  EXPECT_EQ(CodeOf([&] { MarshalGetFramesAndRate(&host, frames, rate); }), 5);
}

}  // namespace
