// After a failed request the same file's next answers carry the right pixels:
// a failure never leaves a camera, a bitmap size or a cached frame behind.
#include <algorithm>
#include <array>
#include <vector>

#include "e2e/ModuleFixture.h"

namespace {

using namespace e2e;
using testsupport::MovingSquareMovie;

using Pixels = std::vector<std::uint32_t>;

class Containment : public Module {
 protected:
  void SetUp() override {
    Module::SetUp();
    suites->SetTicksPerSecond(1000);  // 100 ticks a frame at 10 frames a second
    movie = std::make_unique<TempMovie>(MovingSquareMovie(40, 30, 11, 10));
  }

  // Each render answers its code; `out` receives the pixels on success.
  std::int32_t ByTime(host::HostFile& file, int frame, int w, int h, Pixels& out) {
    TPixHandle tpix = nullptr;
    const std::int32_t code = file.RenderByTime(frame * 100 + 50, w, h, tpix);
    out.clear();
    if (code == 0) {
      const host::TPix* t = host::HostSuites::Of(tpix);
      for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(t->Row(y));
        out.insert(out.end(), row, row + w);
      }
    }
    suites->Release(tpix);
    return code;
  }
  std::int32_t Plain(host::HostFile& file, int frame, int w, int h, Pixels& out) {
    Picture d(w, h);
    const std::int32_t code = file.RenderIntoBuffer(frame * 100, 100, d.Bytes(), d.rowBytes, w, h);
    out = code == 0 ? d.pixels : Pixels();
    return code;
  }
  std::int32_t Transformed(host::HostFile& file, int frame, const float (&t)[3][3], const std::int32_t (&rect)[4],
                           Pixels& out) {
    Picture d(rect[2] - rect[0], rect[3] - rect[1]);
    const std::int32_t code = file.RenderIntoBufferTransformed(frame * 100, 100, d.Bytes(), d.rowBytes, t, rect);
    out = code == 0 ? d.pixels : Pixels();
    return code;
  }

  // What every kind of render of the file must show afterwards, compared
  // with a file that saw no failure.
  void ExpectRendersMatchReference(host::HostFile& file, const std::string& fault) {
    vexel::control::ClearFailures();
    host::HostFile& reference = OpenMovie(movie->Path());
    const float scale2[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 1}};
    const std::int32_t rect[4] = {0, 0, 30, 20};
    Pixels got, want;
    for (int frame : {5, 4, 5}) {
      for (auto [w, h] : {std::pair<int, int>{40, 30}, {30, 20}}) {
        ASSERT_EQ(ByTime(file, frame, w, h, got), 0) << fault;
        ASSERT_EQ(ByTime(reference, frame, w, h, want), 0);
        EXPECT_EQ(got, want) << fault << ": by time, frame " << frame << " at " << w << " x " << h;
        ASSERT_EQ(Plain(file, frame, w, h, got), 0) << fault;
        ASSERT_EQ(Plain(reference, frame, w, h, want), 0);
        EXPECT_EQ(got, want) << fault << ": into a buffer, frame " << frame << " at " << w << " x " << h;
      }
      ASSERT_EQ(Transformed(file, frame, scale2, rect, got), 0) << fault;
      ASSERT_EQ(Transformed(reference, frame, scale2, rect, want), 0);
      EXPECT_EQ(got, want) << fault << ": transformed, frame " << frame;
    }
  }

  std::unique_ptr<TempMovie> movie;
};

TEST_F(Containment, AnOversizedRectangleIsRefusedBeforeAnythingChanges) {
  host::HostFile& file = OpenMovie(movie->Path());
  const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Picture d(4, 4);
  vexel::control::ClearJournal();
  for (const auto& rect : {std::array<std::int32_t, 4>{0, 0, 50000, 50000}, {0, 0, 1 << 29, 2}}) {
    const std::int32_t r[4] = {rect[0], rect[1], rect[2], rect[3]};
    EXPECT_EQ(file.RenderIntoBufferTransformed(100, 100, d.Bytes(), 1 << 30, identity, r), 5);
  }
  EXPECT_TRUE(vexel::control::Journal().empty()) << "the engine was called";
  ExpectRendersMatchReference(file, "oversized rectangle");
  ASSERT_EQ(file.Release(), 0);
  ASSERT_EQ(file.Open(), 0);
  ExpectRendersMatchReference(file, "oversized rectangle, after reopen");
}

TEST_F(Containment, ATransformRenderFailingAtAnyStepLeavesNothingBehind) {
  const float scale2[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 1}};
  const std::int32_t rect[4] = {0, 0, 30, 20};
  // The calls of one transform render of frame 5 from frame 5, in order:
  // hand-over of the 30 x 20 bitmap (two), go-tos 4 and 5, the draw, the go-to
  // back to 4, and the hand-over at the earlier size (two); the transform
  // camera before the go-tos and the identity camera after the draw.
  struct Fault {
    const char* call;
    int skip, times;
  } faults[] = {{"VPW_SetBitmap", 0, 1},  {"VPW_SetBitmap", 1, 1}, {"VPW_SetBitmap", 2, 1},  {"VPW_SetBitmap", 3, 1},
                {"VPW_GotoFrame", 0, 1},  {"VPW_GotoFrame", 1, 1}, {"VPW_GotoFrame", 2, 1},  {"VPW_DrawScreen", 0, 1},
                {"VPW_FreeBuffer", 0, 1}, {"VPW_FreeBuffer", 1, 1}, {"VPW_SetCamera", 0, 1}, {"VPW_SetCamera", 1, 1},
                // the identity camera refused after the draw and again when the render puts it back
                {"VPW_SetCamera", 1, 2}};
  for (const auto& [call, skip, times] : faults) {
    const std::string fault = std::string(call) + " #" + std::to_string(skip) + " x" + std::to_string(times);
    host::HostFile& file = OpenMovie(movie->Path());
    Pixels shown;
    ASSERT_EQ(ByTime(file, 5, 40, 30, shown), 0);  // the player now shows frame 5
    suites->ClearCache();
    vexel::control::ClearJournal();
    vexel::control::FailCall(call, 99, skip, times);
    const std::int32_t code = Transformed(file, 5, scale2, rect, shown);
    const auto made = vexel::control::Calls(call);
    const bool hit = std::any_of(made.begin(), made.end(), [](const auto& c) { return c.result == 99; });
    EXPECT_TRUE(hit) << fault << " was never reached";
    // The engine's letting go of a buffer is not examined; the others fail the render.
    const std::int32_t expected = hit && std::string(call) != "VPW_FreeBuffer" ? 5 : 0;
    EXPECT_EQ(code, expected) << fault;
    ExpectRendersMatchReference(file, fault);
    suites->ClearCache();
    files.clear();
  }
}

// The engine refusing every identity camera after a transform render: the
// plain renders that follow fail rather than show the transform.
TEST_F(Containment, ARefusedIdentityCameraFailsThePlainRendersThatFollow) {
  const float scale2[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 1}};
  const std::int32_t rect[4] = {0, 0, 30, 20};
  host::HostFile& file = OpenMovie(movie->Path());
  Pixels pixels;
  vexel::control::FailCall("VPW_SetCamera", 99, 1, -1);  // all but the transform's own camera
  EXPECT_EQ(Transformed(file, 5, scale2, rect, pixels), 5);
  EXPECT_EQ(ByTime(file, 5, 40, 30, pixels), 5);
  EXPECT_EQ(Plain(file, 5, 40, 30, pixels), 5);
  ExpectRendersMatchReference(file, "identity camera refused");
}

}  // namespace
