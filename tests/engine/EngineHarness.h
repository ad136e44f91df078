#pragma once
// Drives the engine through its C interface with the tests' own engine host
// (support/EngineHost.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/VexelPlayer.h"
#include "support/EngineHost.h"
#include "vexelplayer/VexelPlayerControl.h"

namespace engine_test {

using testsupport::Picture;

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
  void Open(const std::string& path, Picture** out = nullptr) {
    ASSERT_EQ(VPW_NewWithCallbacks(&player, testsupport::EngineCallbacks()), 0);
    ASSERT_EQ(VPW_SetTransparentBackground(&player, true), 0);
    ASSERT_EQ(VPW_SetQuality(&player, 2), 0);
    ASSERT_EQ(VPW_LoadMovie(&player, 0, path.c_str(), true), 0) << vexel::control::LastError();
    std::int32_t w = 0, h = 0;
    ASSERT_EQ(VPW_GetMovieBounds(&player, &w, &h), 0);
    bitmap = std::make_unique<Picture>(testsupport::EngineBitmap(w, h));
    Attach(*bitmap);
    if (out) *out = bitmap.get();
  }
  void Attach(Picture& b) {
    screen.width = b.width;
    screen.height = b.height;
    const VPBitmap d = testsupport::DescriptorOf(b);
    ASSERT_EQ(VPW_SetBitmap(&player, &d), 0);
  }
  VPError Draw(Picture& b) { return VPW_DrawScreen(&player, 0, 0, b.height, b.width); }

  VPP player{};
  testsupport::Screen screen;
  std::unique_ptr<Picture> bitmap;
};

}  // namespace engine_test
