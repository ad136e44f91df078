/*
 * Renders small movies through the loaded module, by time and into plain buffers, and checks the
 * frame chosen, its pixels, the host's frame cache and the answer codes. By time, the buffer comes
 * from the host and the test releases its handle; into a buffer, the test owns the memory. The
 * picture tells which frame was drawn, as the square's left edge stands at twice the frame number.
 * OpenSquare clears the journal and the counters once the movie is open, so both cover just what
 * the test asks for.
 */
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "ModuleFixture.h"

namespace {

using namespace e2e;
using testsupport::MovingSquareMovie;

// 120 ticks a second at 10 frames a second: 12 ticks a frame.
class Delivery : public Module {
 protected:
  // The default of 11 frames makes frame 10 the last one, which is what times and positions past
  // the end clamp to.
  host::HostFile& OpenSquare(int width = 40, int height = 30, int frames = 11) {
    suites->SetTicksPerSecond(120);
    // Kept in the fixture so that the movie file outlives this call while the host file is in use.
    movie = std::make_unique<TempMovie>(MovingSquareMovie(width, height, frames, 10));
    host::HostFile& file = OpenMovie(movie->Path());
    vexel::control::ClearJournal();
    suites->ResetStats();
    return file;
  }
  std::unique_ptr<TempMovie> movie;
};

TEST_F(Delivery, TimesBecomeClampedFrames) {
  host::HostFile& file = OpenSquare();
  // At 12 ticks a frame, tick 36 starts frame 3 and tick 35 still belongs to frame 2. Times past
  // the end give frame 10 and negative ones frame 0, and the two extremes must come through the
  // arithmetic without overflow.
  for (auto [time, expected] : {std::pair<std::int64_t, int>{36, 3}, {35, 2}, {-5, 0}, {12 * 500, 10},
                                {INT64_MIN, 0}, {INT64_MAX, 10}}) {
    TPixHandle frame = nullptr;
    // Several times map to frame 0 or 10. Without emptying the cache, a later one would find the
    // entry of an earlier one.
    suites->ClearCache();
    ASSERT_EQ(file.RenderByTime(time, 40, 30, frame), 0) << time;
    // The cache entry names the frame the handler chose.
    TPixHandle cached = nullptr;
    const FrameFormat format{40, 30, 0x61726762};
    EXPECT_EQ(host::HostSuites::CacheLookup(1, 0, expected, 1, &format, &cached, 0, 0), 0) << time;
    EXPECT_EQ(cached, frame);
    // The lookup hands out a reference of its own to the same buffer, so both handles are
    // released.
    suites->Release(cached);
    suites->Release(frame);
  }
}

TEST_F(Delivery, AMovieWithoutFramesDeliversFrameZero) {
  host::HostFile& file = OpenSquare(40, 30, 0);
  TPixHandle frame = nullptr;
  // Tick 500 would fall in frame 41, but with a frame count of 0 there is no last frame to clamp
  // to.
  EXPECT_EQ(file.RenderByTime(500, 40, 30, frame), 0);
  EXPECT_TRUE(testsupport::GotoFrames().empty());  // already on frame 0
  suites->Release(frame);
}

TEST_F(Delivery, FramesByTimeMatchTheMovie) {
  host::HostFile& file = OpenSquare();
  for (int f : {0, 4, 10}) {
    TPixHandle frame = nullptr;
    ASSERT_EQ(file.RenderByTime(f * 12, 40, 30, frame), 0);
    host::TPix* tpix = host::HostSuites::Of(frame);
    EXPECT_EQ(tpix->pixelFormat, 0x61726762u);
    const auto d = testsupport::Picture::Copy(tpix->Pixels(), 40, 30, tpix->rowBytes);
    // The square is 10 pixels wide and moves 2 a frame, so frame 4 covers x 8 to 18 and y 5 to 15.
    EXPECT_EQ(SquareMismatches(d, 2.0 * f, 5, 2.0 * f + 10, 15), 0) << f;
    suites->Release(frame);
  }
}

TEST_F(Delivery, TheHostsPixelAddressAnswerIsPassedOnAndTheBufferIsAsAsked) {
  host::HostFile& file = OpenSquare();
  suites->SetPixelAddressAnswer(7);  // any value that is not negative means success
  TPixHandle frame = nullptr;
  // The 7 comes back as the answer of the whole request, so a caller must not take every value
  // other than 0 for a failure.
  EXPECT_EQ(file.RenderByTime(24, 40, 30, frame), 7);
  ASSERT_NE(frame, nullptr);
  const host::TPix* tpix = host::HostSuites::Of(frame);
  EXPECT_EQ(tpix->width, 40);
  EXPECT_EQ(tpix->height, 30);
  EXPECT_EQ(tpix->pixelFormat, 0x61726762u);
  EXPECT_EQ(tpix->aspectNum, 1);
  EXPECT_EQ(tpix->aspectDen, 1);
  suites->Release(frame);
  suites->SetPixelAddressAnswer(0);
}

// On whole pixels the square's edges are exact, by time and into a buffer.
TEST_F(Delivery, ASquareOnWholePixelsHasExactEdges) {
  host::HostFile& file = OpenSquare();
  for (int f : {0, 4, 10}) {
    TPixHandle frame = nullptr;
    ASSERT_EQ(file.RenderByTime(f * 12, 40, 30, frame), 0);
    const host::TPix* tpix = host::HostSuites::Of(frame);
    const auto byTime = testsupport::Picture::Copy(tpix->Row(0), 40, 30, tpix->rowBytes);
    suites->Release(frame);
    testsupport::Picture intoBuffer(40, 30);
    // Positions count in units, not ticks: f * 100 at 100 units a frame is the same frame as f *
    // 12 ticks above.
    ASSERT_EQ(file.RenderIntoBuffer(f * 100, 100, intoBuffer.Bytes(), intoBuffer.rowBytes, 40, 30), 0);
    // The cast gives both elements the type const Picture*, without which the type of the list
    // could not be deduced.
    for (const testsupport::Picture* d : {&byTime, static_cast<const testsupport::Picture*>(&intoBuffer)}) {
      EXPECT_EQ(SquareMismatches(*d, 2.0 * f, 5, 2.0 * f + 10, 15, 0), 0) << f;
    }
  }
}

// The host receives premultiplied alpha, bytes blue, green, red, alpha: half
// of #336699 is alpha 0x80 over each component times 128 / 255.
TEST_F(Delivery, AHalfTransparentFillArrivesPremultipliedInItsByteOrder) {
  suites->SetTicksPerSecond(120);
  movie = std::make_unique<TempMovie>(
      R"({"format":"vxm","version":1,"width":20,"height":10,"frameRate":10,"frameCount":1,
      "shapes":[{"type":"rect","width":20,"height":10,"fill":"#336699","fillAlpha":0.5,
      "keyframes":[{"frame":0,"x":0,"y":0}]}]})");
  host::HostFile& file = OpenMovie(movie->Path());
  TPixHandle frame = nullptr;
  ASSERT_EQ(file.RenderByTime(0, 20, 10, frame), 0);
  const host::TPix* tpix = host::HostSuites::Of(frame);
  // Pixel (10, 5) lies in the middle of the fill. The loop at the end compares every pixel with
  // it, so checking its four bytes checks the picture.
  const std::uint8_t* pixel = tpix->Row(5) + 10 * 4;
  const int b = pixel[0], g = pixel[1], r = pixel[2], a = pixel[3];
  // Red 0x33 is 51, and 51 * 128 / 255 gives 25; green gives 51 and blue 76. The tolerance of 1
  // leaves room for how half alpha and the products are rounded.
  EXPECT_NEAR(a, 0x80, 1);
  EXPECT_NEAR(r, 0x33 * 128 / 255, 1);
  EXPECT_NEAR(g, 0x66 * 128 / 255, 1);
  EXPECT_NEAR(b, 0x99 * 128 / 255, 1);
  // The same everywhere, the last row and column included.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(std::memcmp(tpix->Row(y) + x * 4, pixel, 4), 0) << x << ", " << y;
  suites->Release(frame);
}

TEST_F(Delivery, ACacheHitCallsNeitherTheHostNorTheEngine) {
  host::HostFile& file = OpenSquare();
  TPixHandle first = nullptr, second = nullptr;
  ASSERT_EQ(file.RenderByTime(24, 40, 30, first), 0);
  vexel::control::ClearJournal();
  suites->ResetStats();
  ASSERT_EQ(file.RenderByTime(30, 40, 30, second), 0);  // still frame 2
  EXPECT_EQ(second, first);
  EXPECT_TRUE(vexel::control::Journal().empty());
  const host::SuiteStats stats = suites->Stats();
  EXPECT_EQ(stats.hits, 1);
  EXPECT_EQ(stats.creations, 0);
  EXPECT_EQ(stats.pixelAddresses, 0);
  // Both handles name one buffer, but each request took its own reference, so each is released.
  suites->Release(first);
  suites->Release(second);
}

// Frames of 512 x 512 take 1 MiB each: a budget of 2 MiB keeps two, and a
// new budget lets the least recently used go at once, never the newest.
TEST_F(Delivery, TheCacheBudgetBoundsTheFramesKept) {
  host::HostFile& file = OpenSquare(512, 512, 11);
  suites->SetCacheBudget(host::CacheBudget::MiB(2));
  const auto render = [&](int frame) {
    TPixHandle tpix = nullptr;
    ASSERT_EQ(file.RenderByTime(frame * 12, 512, 512, tpix), 0) << frame;
    // The test keeps no reference, so whether a frame stays is up to the cache alone.
    suites->Release(tpix);
  };
  for (int f : {0, 1, 2}) render(f);
  // The third frame went over the 2 MiB, so frame 0, the oldest, had to go.
  EXPECT_EQ(suites->Cache().Entries(), 2u);
  render(1);  // a hit: frame 1 is now the newest
  EXPECT_EQ(suites->Stats().hits, 1);
  suites->SetCacheBudget(host::CacheBudget());
  EXPECT_EQ(suites->Cache().Entries(), 1u);
  render(1);
  EXPECT_EQ(suites->Stats().hits, 2);
  // Frame 2 went when the budget shrank, so this is no hit: the count stays at 2, and frame 2
  // takes the place of frame 1.
  render(2);
  EXPECT_EQ(suites->Stats().hits, 2);
  EXPECT_EQ(suites->Cache().Entries(), 1u);
  EXPECT_EQ(suites->GetCacheBudget(), host::CacheBudget::MiB(0));
}

TEST_F(Delivery, ASmallerRequestedSizeBecomesTheFrameSize) {
  host::HostFile& file = OpenSquare(640, 480);
  TPixHandle frame = nullptr;
  ASSERT_EQ(file.RenderByTime(0, 320, 240, frame), 0);
  EXPECT_EQ(host::HostSuites::Of(frame)->width, 320);
  const auto d = testsupport::Picture::Copy(host::HostSuites::Of(frame)->Pixels(), 320, 240,
                                         host::HostSuites::Of(frame)->rowBytes);
  // At half scale the square from (0,5) to (10,15) becomes (0,2.5) to (5,7.5).
  EXPECT_EQ(SquareMismatches(d, 0, 2.5, 5, 7.5), 0);  // the square at half size
  suites->Release(frame);
  // The smaller size sticks to the file: describing it again reports 320 x 240 instead of the
  // movie's 640 x 480.
  ASSERT_EQ(file.Describe(), 0);
  EXPECT_EQ(file.Clip().width, 320);
  EXPECT_EQ(file.Clip().height, 240);
  std::int32_t w = 0, h = 0;
  file.PreferredFrameSize(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
}

TEST_F(Delivery, BadRequestsAnswerACodeAndChangeNothing) {
  host::HostFile& file = OpenSquare();
  RenderByTimeRecord record{};
  record.privateData = file.Instance();
  void* slot = nullptr;
  record.frameSlot = &slot;
  record.formatCount = 0;
  // An empty format list answers 3, while a count of 1 with a zero width or a null list answers 5.
  EXPECT_EQ(host->Call(host::selector::kRenderByTime, nullptr, &record), 3);
  const HostFrameFormat formats[1] = {{0, 30}};
  record.formats = formats;
  record.formatCount = 1;
  EXPECT_EQ(host->Call(host::selector::kRenderByTime, nullptr, &record), 5);  // no zero-sized frames
  record.formats = nullptr;
  EXPECT_EQ(host->Call(host::selector::kRenderByTime, nullptr, &record), 5);
  // An accepted request of another size would have changed the preferred size, so 40 shows that
  // the refused ones left it alone.
  std::int32_t w = 0, h = 0;
  file.PreferredFrameSize(w, h);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(suites->Stats().creations, 0);
  EXPECT_EQ(slot, nullptr);
}

TEST_F(Delivery, FailingFrameBufferCallsCacheNothing) {
  host::HostFile& file = OpenSquare();
  // These entries fail after the buffer has been created, unlike kCreate further down, which
  // leaves the handle null.
  for (host::Entry entry : {host::Entry::kPixelAddress, host::Entry::kQuery, host::Entry::kRowBytes}) {
    suites->FailEntry(entry, 1);
    TPixHandle frame = nullptr;
    EXPECT_EQ(file.RenderByTime(0, 40, 30, frame), 5);
    EXPECT_NE(frame, nullptr);  // the new buffer stays in the host's variable
    suites->Release(frame);
    // A cached entry would hand the undrawn buffer to a later request as a hit.
    EXPECT_EQ(suites->Cache().Entries(), 0u);
  }
  EXPECT_TRUE(vexel::control::Calls("VPW_DrawScreen").empty());
  suites->FailEntry(host::Entry::kCreate, 1);
  TPixHandle frame = nullptr;
  EXPECT_EQ(file.RenderByTime(0, 40, 30, frame), 5);
  EXPECT_EQ(frame, nullptr);
  TPixHandle good = nullptr;
  EXPECT_EQ(file.RenderByTime(0, 40, 30, good), 0);  // later requests work
  suites->Release(good);
}

TEST_F(Delivery, ForcedMemoryErrorsReachTheHost) {
  host::HostFile& file = OpenSquare(40, 30, 30);
  SetForceMemError("true");
  // With the setting on, frames 0, 10 and 20 answer 4, while 1, 9 and 11 below render. The movie
  // has 30 frames so that none of these is clamped.
  for (int f : {0, 10, 20}) {
    TPixHandle frame = nullptr;
    EXPECT_EQ(file.RenderByTime(f * 12, 40, 30, frame), 4) << f;
    suites->Release(frame);
    Picture d(40, 30);
    EXPECT_EQ(file.RenderIntoBuffer(f * 100, 100, d.Bytes(), d.rowBytes, 40, 30), 4) << f;
  }
  for (int f : {1, 9, 11}) {
    TPixHandle frame = nullptr;
    EXPECT_EQ(file.RenderByTime(f * 12, 40, 30, frame), 0) << f;
    suites->Release(frame);
  }
  // The entries are frames 1, 9 and 11; the failed requests left none.
  EXPECT_EQ(suites->Cache().Entries(), 3u);
  // A setting that does not parse as the word is false: frame 0 renders.
  for (auto [value, code] : {std::pair<const char*, int>{"truex", 0}, {"yes", 0}, {"1", 0}, {" true \t", 4}}) {
    // The new value takes effect on the next render, with the file still open.
    SetForceMemError(value);
    Picture d(40, 30);
    EXPECT_EQ(file.RenderIntoBuffer(0, 100, d.Bytes(), d.rowBytes, 40, 30), code) << value;
  }
}

TEST_F(Delivery, PositionsBecomeClampedFrames) {
  host::HostFile& file = OpenSquare();
  // 250 / 100 gives frame 2, and 5000 / 100 gives 50, which clamps to 10. INT32_MIN / -1 is
  // 2147483648, one more than 32 bits can hold, so the division must not overflow before the
  // clamp.
  struct Case {
    std::int32_t position, unitsPerFrame;
    int frame;
  } cases[] = {{250, 100, 2}, {-50, 100, 0}, {-150, 100, 0}, {700, 0, 0}, {5000, 100, 10}, {INT32_MIN, -1, 10}};
  for (const auto& c : cases) {
    Picture d(40, 30);
    ASSERT_EQ(file.RenderIntoBuffer(c.position, c.unitsPerFrame, d.Bytes(), d.rowBytes, 40, 30), 0) << c.position;
    EXPECT_EQ(SquareMismatches(d, 2.0 * c.frame, 5, 2.0 * c.frame + 10, 15), 0) << c.position;
  }
  Picture d(40, 30);
  // Each call breaks one rule: there must be a buffer, a width above zero, and rows of at least 40
  // * 4 = 160 bytes.
  EXPECT_EQ(file.RenderIntoBuffer(0, 100, nullptr, 160, 40, 30), 5);
  EXPECT_EQ(file.RenderIntoBuffer(0, 100, d.Bytes(), 160, 0, 30), 5);
  EXPECT_EQ(file.RenderIntoBuffer(0, 100, d.Bytes(), 100, 40, 30), 5);  // rows too short
}

// With no units per frame every position is frame 0, whatever frame the
// player showed before (a frame next to 0 would pass a picture check).
TEST_F(Delivery, ZeroUnitsPerFrameShowsFrameZeroAtEveryPosition) {
  host::HostFile& file = OpenSquare();
  for (std::int32_t position : {700, 1, 100, -100, INT32_MAX, INT32_MIN}) {
    Picture d(40, 30);
    // Starting from frame 5 puts the square at x 10, so a player that stayed where it was would
    // show.
    ASSERT_EQ(file.RenderIntoBuffer(500, 100, d.Bytes(), d.rowBytes, 40, 30), 0);  // frame 5 first
    vexel::control::ClearJournal();
    ASSERT_EQ(file.RenderIntoBuffer(position, 0, d.Bytes(), d.rowBytes, 40, 30), 0) << position;
    EXPECT_EQ(ShownFrame(), 0) << position;
    EXPECT_EQ(SquareMismatches(d, 0, 5, 10, 15), 0) << position;
  }
}

TEST_F(Delivery, TheTransformPathIsSizedByTheRectangle) {
  host::HostFile& file = OpenSquare();
  const float transform[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 1}};
  // The size comes from these edges: 50 - 10 = 40 wide and 35 - 5 = 30 high, which is what the
  // buffer must hold.
  const std::int32_t rect[4] = {10, 5, 50, 35};
  Picture bottomUp(40, 30);
  ASSERT_EQ(file.RenderIntoBufferTransformed(300, 100, bottomUp.Bytes(), bottomUp.rowBytes, transform, rect), 0);
  // This path writes the bottom row first, so the top row is the last one, at byte 29 * 160, and a
  // stride of -160 walks back from there.
  const auto upright = Picture::Copy(bottomUp.Bytes() + 29 * 160, 40, 30, -160);
  // Frame 3: (6,5)-(16,15), doubled to (12,10)-(32,30), seen from (10,5).
  EXPECT_EQ(SquareMismatches(upright, 2, 5, 22, 25), 0);
  // Coefficients that are not finite have no usable integer value, yet the request has to answer 0
  // rather than fail.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float bad[3][3] = {{nan, 0, 0}, {0, INFINITY, 0}, {-INFINITY, nan, 1}};
  EXPECT_EQ(file.RenderIntoBufferTransformed(0, 100, bottomUp.Bytes(), 160, bad, rect), 0);
  // Left and right are both 10, so the width is zero and the request is refused like a zero-sized
  // buffer.
  const std::int32_t empty[4] = {10, 10, 10, 20};
  EXPECT_EQ(file.RenderIntoBufferTransformed(0, 100, bottomUp.Bytes(), 160, transform, empty), 5);
}

TEST_F(Delivery, TwoHostThreadsRenderTwoFilesAtOnce) {
  suites->SetTicksPerSecond(120);
  // Different sizes, so a frame delivered from the other file would not match.
  TempMovie a(MovingSquareMovie(40, 30, 11, 10)), b(MovingSquareMovie(64, 48, 11, 10));
  host::HostFile& fa = OpenMovie(a.Path());
  host::HostFile& fb = OpenMovie(b.Path());
  // Taken before the threads start, so that just the calls made during this test are judged.
  const long wrongThread = vexel::control::WrongThreadCalls();
  int wrongA = 0, wrongB = 0;
  auto run = [this](host::HostFile* file, int w, int h, int* wrong) {
    for (int i = 0; i < 40; ++i) {
      const int f = i % 11;
      TPixHandle frame = nullptr;
      // f * 12 + 1 lies one tick inside frame f, so the answer must still be f.
      if (file->RenderByTime(f * 12 + 1, w, h, frame) != 0) {
        ++*wrong;
        continue;
      }
      host::TPix* t = host::HostSuites::Of(frame);
      *wrong += SquareMismatches(Picture::Copy(t->Pixels(), w, h, t->rowBytes), 2.0 * f, 5, 2.0 * f + 10, 15) != 0;
      suites->Release(frame);
    }
  };
  std::thread ta(run, &fa, 40, 30, &wrongA), tb(run, &fb, 64, 48, &wrongB);
  ta.join();
  tb.join();
  EXPECT_EQ(wrongA + wrongB, 0);
  EXPECT_EQ(vexel::control::WrongThreadCalls(), wrongThread);
}

TEST_F(Delivery, DescribeFileWhileFramesAreRenderedOnOtherThreads) {
  host::HostFile& file = OpenSquare();
  std::atomic<bool> stop{false};
  // A plain int will do: the renderer alone writes it, and it is read after the join.
  int wrong = 0;
  std::thread renderer([&] {
    for (int i = 0; i < 200; ++i) {
      TPixHandle frame = nullptr;
      if (file.RenderByTime((i % 11) * 12, 40, 30, frame) != 0) ++wrong;
      suites->Release(frame);
    }
    stop = true;
  });
  int described = 0;
  // Describes until the renderer is done, so the two overlap. The count checked at the end shows
  // that the loop ran at least once.
  while (!stop) {
    EXPECT_EQ(file.Describe(), 0);
    ++described;
  }
  renderer.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(described, 0);
}

}  // namespace
