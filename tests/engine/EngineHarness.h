#pragma once
// Drives the engine through its C interface with a small host of its own:
// a callback table that counts its allocations and reports a screen size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/VexelPlayer.h"
#include "vexelplayer/VexelPlayerControl.h"

namespace engine_test {

struct Screen {
  std::int32_t width = 0, height = 0;
};

inline long& Allocations() {
  static long n = 0;
  return n;
}

inline bool ReturnTrue() { return true; }
inline void* Allocate(std::int32_t size) {
  ++Allocations();
  return size < 0 ? nullptr : std::malloc(std::size_t(size));
}
inline std::int32_t Free(void* p) {
  if (p) --Allocations();
  std::free(p);
  return 0;
}
inline std::int32_t ScreenSize(VPP* player, std::int32_t* w, std::int32_t* h) {
  auto* screen = static_cast<Screen*>(player->userData);
  *w = screen->width;
  *h = screen->height;
  return 0;
}

inline const _VPApplicationFuncs* Callbacks() {
  static _VPApplicationFuncs table = [] {
    _VPApplicationFuncs t{};
    t.entries[kVPEntryHostReady] = reinterpret_cast<VPCallback>(&ReturnTrue);
    t.entries[kVPEntryAllocate] = reinterpret_cast<VPCallback>(&Allocate);
    t.entries[kVPEntryFree] = reinterpret_cast<VPCallback>(&Free);
    t.entries[kVPEntryScreenSize] = reinterpret_cast<VPCallback>(&ScreenSize);
    return t;
  }();
  return &table;
}

// A 32-bit bitmap the engine draws into, with its descriptor.
struct Bitmap {
  Bitmap(int w, int h, std::uint32_t fill = 0) : width(w), height(h), rowBytes(((w * 4 + 63) & ~63)) {
    pixels.assign(std::size_t(rowBytes) * std::size_t(h) / 4, fill);
  }
  VPBitmap Descriptor() {
    VPBitmap b{};
    b.pixelData = reinterpret_cast<std::uint8_t*>(pixels.data());
    b.width = width;
    b.height = height;
    b.bitsPerPixel = 32;
    b.rowBytes = rowBytes;
    b.topDown = 1;
    b.bitsPerComponent = 8;
    return b;
  }
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(rowBytes / 4) + std::size_t(x)]; }
  int width, height, rowBytes;
  std::vector<std::uint32_t> pixels;  // premultiplied 0xAARRGGBB in memory order B, G, R, A
};

class Engine : public testing::Test {
 protected:
  void SetUp() override {
    vexel::control::ClearFailures();
    ASSERT_EQ(VPW_Initialize(), 0);
    vexel::control::ClearJournal();
    player.userData = &screen;
  }
  void TearDown() override {
    if (player.handle) VPW_Destroy(&player);
    VPW_Shutdown();
    vexel::control::ClearFailures();
  }
  // Creates the player, loads `path` and attaches a bitmap of the movie's size.
  void Open(const std::string& path, Bitmap** out = nullptr) {
    ASSERT_EQ(VPW_NewWithCallbacks(&player, Callbacks()), 0);
    ASSERT_EQ(VPW_SetTransparentBackground(&player, true), 0);
    ASSERT_EQ(VPW_SetQuality(&player, 2), 0);
    ASSERT_EQ(VPW_LoadMovie(&player, 0, path.c_str(), true), 0) << vexel::control::LastError();
    std::int32_t w = 0, h = 0;
    ASSERT_EQ(VPW_GetMovieBounds(&player, &w, &h), 0);
    bitmap.reset(new Bitmap(w, h));
    Attach(*bitmap);
    if (out) *out = bitmap.get();
  }
  void Attach(Bitmap& b) {
    screen.width = b.width;
    screen.height = b.height;
    const VPBitmap d = b.Descriptor();
    ASSERT_EQ(VPW_SetBitmap(&player, &d), 0);
  }
  VPError Draw(Bitmap& b) { return VPW_DrawScreen(&player, 0, 0, b.height, b.width); }

  VPP player{};
  Screen screen;
  std::unique_ptr<Bitmap> bitmap;
};

}  // namespace engine_test
