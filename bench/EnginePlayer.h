#pragma once
// One engine player with a small host of its own (its memory from malloc, a
// screen the bitmap's size), drawing frames of a movie into a bitmap of the
// movie's size.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/VexelPlayer.h"
#include "vexelplayer/VexelPlayerControl.h"

namespace bench {

class EnginePlayer {
 public:
  EnginePlayer() {
    callbacks.entries[kVPEntryHostReady] = reinterpret_cast<VPCallback>(&HostReady);
    callbacks.entries[kVPEntryAllocate] = reinterpret_cast<VPCallback>(&Allocate);
    callbacks.entries[kVPEntryFree] = reinterpret_cast<VPCallback>(&Free);
    callbacks.entries[kVPEntryScreenSize] = reinterpret_cast<VPCallback>(&ScreenSize);
    VPW_Initialize();
    player.userData = this;
    VPW_NewWithCallbacks(&player, &callbacks);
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
    VPW_GetMovieBounds(&player, &width, &height);
    pixels.assign(std::size_t(width) * std::size_t(height), 0);
    VPBitmap bitmap{};
    bitmap.pixelData = reinterpret_cast<std::uint8_t*>(pixels.data());
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPerPixel = 32;
    bitmap.rowBytes = width * 4;
    bitmap.topDown = 1;
    bitmap.bitsPerComponent = 8;
    VPW_SetBitmap(&player, &bitmap);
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
    return VPW_DrawScreen(&player, 0, 0, height, width);
  }
  std::vector<std::uint32_t> pixels;
  std::int32_t width = 0, height = 0;

 private:
  static bool HostReady() { return true; }
  static void* Allocate(std::int32_t size) { return size < 0 ? nullptr : std::malloc(std::size_t(size)); }
  static std::int32_t Free(void* p) {
    std::free(p);
    return 0;
  }
  static std::int32_t ScreenSize(VPP* vpp, std::int32_t* w, std::int32_t* h) {
    const auto* self = static_cast<const EnginePlayer*>(vpp->userData);
    *w = self->width;
    *h = self->height;
    return 0;
  }

  _VPApplicationFuncs callbacks{};
  VPP player{};
};

}  // namespace bench
