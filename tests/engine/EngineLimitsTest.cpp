// The engine at the edges of what its host gives and of what it can draw: a
// host allocator without memory for a player, and a shape drawn as large as
// the drawing context places exactly.
#include "EngineHarness.h"
#include "support/TempMovie.h"

namespace {

using engine_test::Engine;
using engine_test::Picture;
using testsupport::TempMovie;

bool Ready() { return true; }
void* NoMemory(std::int32_t) { return nullptr; }
std::int32_t Free(void*) { return 0; }
std::int32_t ScreenSize(VPP*, std::int32_t* w, std::int32_t* h) {
  *w = *h = 1;
  return 0;
}

TEST_F(Engine, AHostAllocatorWithoutMemoryGetsNoPlayer) {
  _VPApplicationFuncs callbacks{};
  callbacks.entries[kVPEntryHostReady] = reinterpret_cast<VPCallback>(&Ready);
  callbacks.entries[kVPEntryAllocate] = reinterpret_cast<VPCallback>(&NoMemory);
  callbacks.entries[kVPEntryFree] = reinterpret_cast<VPCallback>(&Free);
  callbacks.entries[kVPEntryScreenSize] = reinterpret_cast<VPCallback>(&ScreenSize);
  const long players = vexel::control::LivePlayers();
  EXPECT_EQ(VPW_NewWithCallbacks(&player, &callbacks), vexel::control::kOutOfMemory);
  EXPECT_EQ(player.handle, nullptr);
  EXPECT_EQ(vexel::control::LivePlayers(), players);
  EXPECT_NE(vexel::control::LastError().find("no memory for a player"), std::string::npos)
      << vexel::control::LastError();
}

// A curve whose points lie at most 600 from its origin, through a camera of
// 10 000 times: 6 000 000 pixels out at most, inside the 8 000 000 that
// cairo's fixed point places exactly, so it is drawn. Near the origin it
// fills the quarter between its first tangent (down) and its last (right).
TEST_F(Engine, ACurveIsMeasuredByItsPointsOnly) {
  TempMovie movie(R"({"format":"vxm","version":1,"width":40,"height":30,"frameRate":10,"frameCount":1,
      "shapes":[{"type":"path","fill":"#ff0000","keyframes":[{"frame":0}],
                 "commands":[["M",0,0],["C",0,600,600,0,0,0],["Z"]]}]})");
  Picture* b = nullptr;
  Open(movie.Path(), &b);
  ASSERT_NE(b, nullptr);
  const std::int32_t linear = std::int32_t(10000 * 4 / 20.0 * 65536);  // at quality 2
  const VPMatrix camera{linear, 0, 0, linear, 0, 0};
  ASSERT_EQ(VPW_SetCamera(&player, &camera), 0);
  ASSERT_EQ(VPW_GotoFrame(&player, 0), 0);
  ASSERT_EQ(Draw(*b), 0) << vexel::control::LastError();
  EXPECT_EQ(b->At(20, 15), 0xFFFF0000u);
}

// An ellipse of radius 600 centred 200 out, through a camera of 10 000
// times: it reaches exactly 8 000 000 pixels out, the most cairo's fixed
// point places exactly, and is drawn; a frame later, centred 201 out, it
// reaches 8 010 000 and the frame is refused instead.
TEST_F(Engine, AShapeReachingExactlyTheDrawableEdgeIsDrawnAndOneFurtherIsNot) {
  TempMovie movie(R"({"format":"vxm","version":1,"width":40,"height":30,"frameRate":10,"frameCount":2,
      "shapes":[{"type":"ellipse","rx":600,"ry":600,"fill":"#ff0000",
                 "keyframes":[{"frame":0,"x":200},{"frame":1,"x":201}]}]})");
  Picture* b = nullptr;
  Open(movie.Path(), &b);
  ASSERT_NE(b, nullptr);
  const std::int32_t linear = std::int32_t(10000 * 4 / 20.0 * 65536);  // at quality 2
  const VPMatrix camera{linear, 0, 0, linear, 0, 0};
  ASSERT_EQ(VPW_SetCamera(&player, &camera), 0);
  ASSERT_EQ(VPW_GotoFrame(&player, 0), 0);
  ASSERT_EQ(Draw(*b), 0) << vexel::control::LastError();
  EXPECT_EQ(b->At(20, 15), 0xFFFF0000u);
  ASSERT_EQ(VPW_GotoFrame(&player, 1), 0);
  EXPECT_EQ(Draw(*b), vexel::control::kCannotDraw);
  EXPECT_NE(vexel::control::LastError().find(
                "shape 0 at frame 1: it reaches beyond the 8000000 pixels the engine can draw at"),
            std::string::npos)
      << vexel::control::LastError();
}

}  // namespace
