/*
 * Keeps one engine player and the pixel buffer it draws into in step, from loading the movie
 * through resizing to destruction. OpenMovie must come first, since it creates the player that the
 * drawing and frame calls use. A derived class supplies the buffer and its descriptor, and engine
 * failures passed to Check surface as exceptions.
 */
#include "playerhost/KinetraHostAppXp.h"

#include "playerhost/ApplicationFuncs.h"
#include "playerhost/EngineCall.h"

namespace ImporterVexel {

KinetraHostAppXp::KinetraHostAppXp() : bitmap(), pixels(nullptr), player{nullptr, nullptr}, width(0), height(0), bitmapAttached(false), cameraUnsettled(false) {}

KinetraHostAppXp::~KinetraHostAppXp() = default;

void KinetraHostAppXp::AttachBitmap() {
  DescribeBitmap();
  Check(VPW_SetBitmap(&player, &bitmap));
  bitmapAttached = true;
}

void KinetraHostAppXp::ResizeBitmap(std::int32_t newWidth, std::int32_t newHeight) {
  // An equal size alone is not enough: after a failed swap the buffer may be missing or
  // unattached, and is then rebuilt.
  if (pixels && bitmapAttached && newWidth == width && newHeight == height) return;
  width = newWidth;
  height = newHeight;
  if (!player.handle) return;
  // Cleared before the swap, so a throw from any later step leaves it false and the next call
  // tries again.
  bitmapAttached = false;
  VPW_FreeBuffer(&player);
  FreePixelBuffer();
  AllocatePixelBuffer();
  AttachBitmap();
}

void KinetraHostAppXp::DrawFrame() { Check(VPW_DrawScreen(&player, 0, 0, height, width)); }

void KinetraHostAppXp::OpenMovie(std::int32_t, const char* path, std::int32_t& widthOut, std::int32_t& heightOut,
                                 std::int32_t&, std::int32_t&) {
  player.handle = nullptr;
  // Set before the player is created, because callbacks find the host through it.
  player.userData = this;
  FillApplicationFuncs();
  Check(VPW_NewWithCallbacks(&player, &applicationFuncs));
  try {
    Check(VPW_SetTransparentBackground(&player, true));
    Check(VPW_SetQuality(&player, 2));
    Check(VPW_LoadMovie(&player, 0, path, true));
    Check(VPW_StopPlay(&player));
    Check(VPW_Suspend(&player));
    Check(VPW_GetMovieBounds(&player, &width, &height));
    widthOut = width;
    heightOut = height;
    AllocatePixelBuffer();
    AttachBitmap();
    DrawFrame();
  } catch (...) {
    AbandonPlayer();
    throw;
  }
}

void KinetraHostAppXp::AbandonPlayer() noexcept {
  if (player.handle && VPW_Destroy(&player) == 0) {
    player.handle = nullptr;
    player.userData = nullptr;
  }
  bitmapAttached = false;
  FreePixelBuffer();
}

void KinetraHostAppXp::GetFrameCountAndRate(std::int32_t& frameCount, double& frameRate) {
  frameCount = VPW_TotalFrames(&player);
  frameRate = VPW_GetFrameRate(&player);
}

void KinetraHostAppXp::DestroyPlayer() {
  // If the engine refuses, the throw comes before the buffer is released, so a player that still
  // exists keeps its target.
  Check(VPW_Destroy(&player));
  player.userData = nullptr;
  bitmapAttached = false;
  ReleaseBitmap();
}

void KinetraHostAppXp::GotoFrame(std::int32_t frame) { Check(VPW_GotoFrame(&player, frame)); }

}  // namespace ImporterVexel
