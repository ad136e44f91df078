#pragma once
// The player host: owns one player of the engine and the 32-bit target bitmap
// it draws into, loads the movie and renders frames. Every operation but the
// constructor and destructor runs on the executor's worker thread.
#include <cstdint>

#include "platform/VexelPlayer.h"
#include "platform/WindowsTypes.h"

namespace ImporterVexel {

class KinetraHostAppXp {
 public:
  virtual ~KinetraHostAppXp();

  // Called by DestroyPlayer once the engine has destroyed the player.
  virtual void ReleaseBitmap() = 0;
  virtual void AllocatePixelBuffer() = 0;
  // Engine callback entries 9 and 10, with the player host in place of the
  // engine's first argument.
  virtual std::intptr_t PlatformCallbackA(std::intptr_t first, std::intptr_t second) = 0;
  virtual std::intptr_t PlatformCallbackB(std::intptr_t first, std::intptr_t second) = 0;
  // Writes `bitmap` from the current buffer and size and hands it to the engine.
  virtual void DescribeBitmap() = 0;
  virtual void FreePixelBuffer() = 0;

  // Renders `frame` and scales it into the destination.
  virtual void RenderFrame(std::int32_t frame, std::uint8_t* dest, std::int32_t destRowBytes, std::int32_t destWidth,
                           std::int32_t destHeight, bool flip);
  // Renders `frame` through `transform` (three rows of three) into the
  // destination rectangle; the destination receives its rows bottom-up.
  virtual void RenderFrameWithTransform(std::int32_t frame, std::uint8_t* dest, std::int32_t destRowBytes,
                                        const float (*transform)[3], RECT destRect);
  // Creates the player and loads the movie at `path`; `width` and `height`
  // receive its size, `third` and `fourth` are not written.
  virtual void OpenMovie(std::int32_t unused, const char* path, std::int32_t& width, std::int32_t& height,
                         std::int32_t& third, std::int32_t& fourth);

  void AttachBitmap();
  void ResizeBitmap(std::int32_t newWidth, std::int32_t newHeight);
  void DrawFrame();
  void GetFrameCountAndRate(std::int32_t& frameCount, double& frameRate);
  void DestroyPlayer();

  // Read access for callbacks and tests.
  const VPBitmap& Bitmap() const { return bitmap; }
  const std::uint8_t* Pixels() const { return pixels; }
  const VPP& Player() const { return player; }
  std::int32_t Width() const { return width; }
  std::int32_t Height() const { return height; }

 protected:
  KinetraHostAppXp();

  VPBitmap bitmap;
  std::uint8_t* pixels;
  VPP player;
  std::int32_t width;
  std::int32_t height;

 private:
  // False from the moment the engine lets go of the buffer until a new one is
  // handed over: a render then hands the bitmap over again before drawing.
  bool bitmapAttached;
  // True while the engine may still show a camera other than the identity (a
  // transform render failed at any step): the next plain render sets the
  // identity camera and makes a go-to, even to the frame already shown.
  bool cameraUnsettled;

  // Goes to `frame`; an engine failure throws IVException 5.
  void GotoFrame(std::int32_t frame);
  // Undoes a half-finished OpenMovie: destroys the engine's player and the
  // buffer, so that nothing outlives a player host whose movie never loaded.
  void AbandonPlayer() noexcept;
  // Puts back what a failed transform render changed: the identity camera and
  // the bitmap at `earlierWidth` × `earlierHeight`.
  void RestoreAfterTransform(std::int32_t earlierWidth, std::int32_t earlierHeight) noexcept;
};

}  // namespace ImporterVexel
