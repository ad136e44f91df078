/*
 * Checks how the host sizes its pixel buffer and hands it to the engine. The first test exercises
 * the size arithmetic alone; the others drive a CountingHost and compare its state with the
 * journal of engine calls. Tests that open a movie clear that journal first, so the calls they
 * count come only from the step under test.
 */
#include "PlayerHostFixture.h"

namespace {

using namespace playerhost_test;
using ImporterVexel::BufferBytesFor;
using ImporterVexel::RowBytesFor;
using testsupport::MovingSquareMovie;
using testsupport::TempMovie;

// The geometry test is a plain TEST under another suite name, because GoogleTest does not let TEST
// and TEST_F share one suite.
class Bitmap : public Engine {};

// A pixel takes 4 bytes and a row is rounded up to 64: 17 pixels are 68 bytes, hence 128, and two
// such rows make 256.
TEST(BitmapGeometry, RowsStartAtMultiplesOf64Bytes) {
  EXPECT_EQ(RowBytesFor(0), 0);
  EXPECT_EQ(RowBytesFor(1), 64);
  EXPECT_EQ(RowBytesFor(16), 64);
  EXPECT_EQ(RowBytesFor(17), 128);
  EXPECT_EQ(BufferBytesFor(17, 2), 256);
  EXPECT_EQ(BufferBytesFor(15, 10), 640);
  EXPECT_EQ(BufferBytesFor(0, 100), 0);
  // Sizes past what signed 32-bit row offsets can address are refused, not wrapped.
  EXPECT_EQ(BufferBytesFor(40000, 40000), -1);
  // A single row is already too long here: four times this width exceeds 32 bits.
  EXPECT_EQ(BufferBytesFor(0x7FFFFFFF, 1), -1);
  EXPECT_EQ(BufferBytesFor(-1, 1), -1);
}

// 50000 pixels make a row of 200000 bytes, so the buffer would need 10,000,000,000.
TEST_F(Bitmap, AHugeBitmapFailsWithCodeFiveAndAllocatesNothing) {
  CountingHost host;
  host.ResizeBitmap(50000, 50000);  // no player yet: only the size is kept
  EXPECT_EQ(CodeOf([&] { host.AllocatePixelBuffer(); }), 5);
  EXPECT_EQ(host.Pixels(), nullptr);
}

TEST_F(Bitmap, ResizeBeforeAnyMovieOnlyRecordsTheSize) {
  CountingHost host;
  host.ResizeBitmap(640, 480);
  EXPECT_EQ(host.Width(), 640);
  EXPECT_EQ(host.Height(), 480);
  EXPECT_EQ(host.Pixels(), nullptr);
  EXPECT_EQ(host.allocations, 0);
  EXPECT_TRUE(vexel::control::Journal().empty());
}

TEST_F(Bitmap, ResizeToTheCurrentSizeKeepsTheBufferAndCallsNothing) {
  CountingHost host;
  OpenSquare(host, 15, 10);
  const std::uint8_t* buffer = host.Pixels();
  vexel::control::ClearJournal();
  host.ResizeBitmap(15, 10);
  EXPECT_EQ(host.Pixels(), buffer);
  EXPECT_TRUE(vexel::control::Journal().empty());
  EXPECT_EQ(host.allocations, 1);

  // A new size replaces the buffer and hands the engine the descriptor twice.
  host.ResizeBitmap(17, 2);
  EXPECT_EQ(host.allocations, 2);
  EXPECT_EQ(host.lastBytes, 256);
  EXPECT_EQ(host.Bitmap().rowBytes, 128);
  const auto setBitmaps = vexel::control::Calls("VPW_SetBitmap");
  ASSERT_EQ(setBitmaps.size(), 2u);
  EXPECT_EQ(setBitmaps[0].args, (std::vector<std::int64_t>{17, 2, 128, std::int64_t(host.Pixels())}));
  EXPECT_EQ(setBitmaps[1].args, setBitmaps[0].args);
  // The old 15 x 10 buffer is released once, through the engine.
  EXPECT_EQ(vexel::control::Calls("VPW_FreeBuffer").size(), 1u);
  host.DestroyPlayer();
}

TEST_F(Bitmap, ResizeWithoutABufferGoesOnAndAttachesANewOne) {
  CountingHost host;
  OpenSquare(host, 15, 10);
  host.FreePixelBuffer();
  host.FreePixelBuffer();  // a second free does nothing
  vexel::control::ClearJournal();
  // The size is unchanged, but with no buffer held the early return must not apply. The journal
  // was cleared after both frees, so the one VPW_FreeBuffer counted below comes from the resize
  // itself.
  host.ResizeBitmap(15, 10);
  EXPECT_NE(host.Pixels(), nullptr);
  EXPECT_EQ(vexel::control::Calls("VPW_FreeBuffer").size(), 1u);
  EXPECT_EQ(vexel::control::Calls("VPW_SetBitmap").size(), 2u);
  host.DestroyPlayer();
}

TEST_F(Bitmap, AFailingSetBitmapThrowsFive) {
  CountingHost host;
  OpenSquare(host, 15, 10);
  // This failure has to last through all three calls below, until ClearFailures.
  vexel::control::FailCall("VPW_SetBitmap", 99, 0, -1);
  EXPECT_EQ(CodeOf([&] { host.DescribeBitmap(); }), 5);
  EXPECT_EQ(CodeOf([&] { host.AttachBitmap(); }), 5);
  EXPECT_EQ(CodeOf([&] { host.ResizeBitmap(30, 20); }), 5);
  // The new size stays; the engine holds no bitmap, so a resize to the same
  // size hands one over again, and the one after that does nothing.
  EXPECT_EQ(host.Width(), 30);
  EXPECT_NE(host.Pixels(), nullptr);
  vexel::control::ClearFailures();
  vexel::control::ClearJournal();
  host.ResizeBitmap(30, 20);
  EXPECT_FALSE(vexel::control::Calls("VPW_SetBitmap").empty());
  vexel::control::ClearJournal();
  host.ResizeBitmap(30, 20);
  EXPECT_TRUE(vexel::control::Journal().empty());
  host.DestroyPlayer();
}

TEST_F(Bitmap, DrawScreenGetsTheHeightBeforeTheWidth) {
  CountingHost host;
  OpenSquare(host, 640, 480);
  vexel::control::ClearJournal();
  host.DrawFrame();
  const auto draws = vexel::control::Calls("VPW_DrawScreen");
  ASSERT_EQ(draws.size(), 1u);
  // Unequal sides make a swapped pair show up here.
  EXPECT_EQ(draws[0].args, (std::vector<std::int64_t>{0, 0, 480, 640}));
  vexel::control::FailCall("VPW_DrawScreen");
  EXPECT_EQ(CodeOf([&] { host.DrawFrame(); }), 5);
  host.DestroyPlayer();
}

}  // namespace
