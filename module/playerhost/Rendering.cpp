// Rendering a frame into a caller's buffer, plainly or through a transform.
#include "platform/PixelMill.h"
#include "playerhost/BitmapGeometry.h"
#include "playerhost/Camera.h"
#include "playerhost/DebugSetting.h"
#include "playerhost/EngineCall.h"
#include "playerhost/KinetraHostAppXp.h"

namespace ImporterVexel {

void KinetraHostAppXp::RenderFrame(std::int32_t frame, std::uint8_t* dest, std::int32_t destRowBytes,
                                   std::int32_t destWidth, std::int32_t destHeight, bool flip) {
  CheckForcedMemoryError(frame);
  // A failed render may have left the engine without the bitmap or under a
  // transform camera; neither may show in this frame.
  if (!bitmapAttached) ResizeBitmap(width, height);
  if (cameraUnsettled) {
    Check(SetCameraMatrix(&player, kIdentityCamera));
    GotoFrame(frame);
    cameraUnsettled = false;
  } else if (VPW_CurrentFrame(&player) != frame) {
    GotoFrame(frame);
  }
  PM_FillWithTransparentBlack(pixels, bitmap.rowBytes, bitmap.width, height, kPMBytesPerPixel32);
  DrawFrame();
  const std::uint8_t* source = pixels;
  std::int32_t sourceRowBytes = bitmap.rowBytes;
  std::int32_t flags = kPMFilterBox;
  if (flip) {
    source = pixels + (height - 1) * bitmap.rowBytes;
    sourceRowBytes = -bitmap.rowBytes;
    flags = kPMFilterBox | kPMSourceBottomUp;
  }
  PM_ScaleConvert(source, sourceRowBytes, bitmap.width, height, kPMComponentBits8, 0, dest, destRowBytes, destWidth,
                  destHeight, flags, 0, kPMBytesPerPixel32);
}

void KinetraHostAppXp::RenderFrameWithTransform(std::int32_t frame, std::uint8_t* dest, std::int32_t destRowBytes,
                                                const float (*transform)[3], RECT destRect) {
  const std::int32_t neighbour = frame > 0 ? frame - 1 : frame + 1;
  CheckForcedMemoryError(frame);
  const std::int64_t rectWidth = std::int64_t(destRect.right) - destRect.left;
  const std::int64_t rectHeight = std::int64_t(destRect.bottom) - destRect.top;
  // An empty or inverted rectangle has nothing to show; one whose bitmap could
  // not be addressed is refused before the bitmap is touched.
  if (rectWidth <= 0 || rectHeight <= 0 || rectWidth > INT32_MAX || rectHeight > INT32_MAX ||
      BufferBytesFor(std::int32_t(rectWidth), std::int32_t(rectHeight)) < 0) {
    throw IVException(result::kGeneralFailure);
  }
  const std::int32_t earlierWidth = width;
  const std::int32_t earlierHeight = height;
  try {
    ResizeBitmap(std::int32_t(rectWidth), std::int32_t(rectHeight));

    CameraMatrix camera;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) camera.m[i][j] = static_cast<double>(transform[i][j]);
    CameraMatrix toRectangle = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    toRectangle.m[2][0] = static_cast<double>(-static_cast<std::int64_t>(destRect.left));
    toRectangle.m[2][1] = static_cast<double>(-static_cast<std::int64_t>(destRect.top));
    MultiplyMatrix(camera, toRectangle);
    cameraUnsettled = true;
    Check(SetCameraMatrix(&player, camera));

    // The camera shows from the next go-to on, so arrive at the frame by one.
    if (VPW_CurrentFrame(&player) != frame) {
      GotoFrame(frame);
    } else {
      GotoFrame(neighbour);
      GotoFrame(frame);
    }
    PM_FillWithTransparentBlack(pixels, bitmap.rowBytes, bitmap.width, height, kPMBytesPerPixel32);
    DrawFrame();
    PM_ScaleConvert(pixels + (height - 1) * bitmap.rowBytes, -bitmap.rowBytes, bitmap.width, height,
                    kPMComponentBits8, 0, dest, destRowBytes, width, height, kPMFilterBox, 0, kPMBytesPerPixel32);

    Check(SetCameraMatrix(&player, kIdentityCamera));
    GotoFrame(neighbour);  // a later render of `frame` goes to it under the reset camera
    cameraUnsettled = false;
    ResizeBitmap(earlierWidth, earlierHeight);
  } catch (...) {
    RestoreAfterTransform(earlierWidth, earlierHeight);
    throw;
  }
}

void KinetraHostAppXp::RestoreAfterTransform(std::int32_t earlierWidth, std::int32_t earlierHeight) noexcept {
  // A refusal here leaves the camera to the next plain render, which resets
  // it while cameraUnsettled holds.
  if (cameraUnsettled) SetCameraMatrix(&player, kIdentityCamera);
  try {
    ResizeBitmap(earlierWidth, earlierHeight);
  } catch (...) {
    // The bitmap stays unattached; the next render hands it over again.
  }
}

}  // namespace ImporterVexel
