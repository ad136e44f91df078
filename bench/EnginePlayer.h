#pragma once
// One engine player on the tests' engine host (support/EngineHost.h),
// drawing frames of a movie into a bitmap of the movie's size.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/VexelPlayer.h"
#include "support/EngineHost.h"
#include "vexelplayer/VexelPlayerControl.h"

namespace bench {

class EnginePlayer {
 public:
  EnginePlayer() {
    VPW_Initialize();
    player.userData = &screen;
    VPW_NewWithCallbacks(&player, testsupport::EngineCallbacks());
    VPW_SetTransparentBackground(&player, true);
    VPW_SetQuality(&player, 2);
  }
  ~EnginePlayer() {
    VPW_Destroy(&player);
    VPW_Shutdown();
  }
  EnginePlayer(const EnginePlayer&) = delete;
  EnginePlayer& operator=(const EnginePlayer&) = delete;

  // Loads the movie file and attaches a bitmap of its size; answers the error text, or empty.
  std::string Load(const std::string& path) {
    if (VPW_LoadMovie(&player, 0, path.c_str(), true) != 0) return vexel::control::LastError();
    VPW_GetMovieBounds(&player, &screen.width, &screen.height);
    bitmap = testsupport::EngineBitmap(screen.width, screen.height);
    const VPBitmap descriptor = testsupport::DescriptorOf(bitmap);
    VPW_SetBitmap(&player, &descriptor);
    return {};
  }
  // Loads movie text through a temporary file.
  std::string LoadText(const std::string& text) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vxm_bench_" + std::to_string(std::rand()) + ".vxm")).string();
    std::ofstream(path, std::ios::binary) << text;
    std::string error = Load(path);
    std::remove(path.c_str());
    return error;
  }
  VPError Draw(std::int32_t frame) {
    VPW_GotoFrame(&player, frame);
    return VPW_DrawScreen(&player, 0, 0, screen.height, screen.width);
  }
  testsupport::Picture bitmap{0, 0};

 private:
  testsupport::Screen screen;
  VPP player{};
};

}  // namespace bench
