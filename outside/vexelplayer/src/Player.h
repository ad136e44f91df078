#pragma once
// One player's state. It lives in memory from the host's allocate callback.
#include <string>

#include "Movie.h"
#include "platform/VexelPlayer.h"

namespace vexel {

// A camera decoded into a plain affine map, row-vector convention:
// (x, y) -> (x*m00 + y*m10 + m20, x*m01 + y*m11 + m21).
struct Camera {
  double m00 = 1, m01 = 0, m10 = 0, m11 = 1, m20 = 0, m21 = 0;
};

struct Player {
  const _VPApplicationFuncs* callbacks = nullptr;
  bool transparentBackground = false;
  std::int32_t quality = 1;
  bool loaded = false;
  Movie movie;
  std::int32_t currentFrame = 0;
  bool hasBitmap = false;
  VPBitmap bitmap{};
  Camera pendingCamera;  // set by VPW_SetCamera, in force from the next go-to
  Camera camera;
  bool cameraPending = false;
};

// Decodes the engine's fixed-point camera at `quality`.
Camera DecodeCamera(const VPMatrix& matrix, std::int32_t quality);

// Draws the current frame into the part of the bitmap given by the region.
// Answers why it could not, or an empty text once every shape is drawn.
std::string DrawRegion(const Player& player, std::int32_t top, std::int32_t left, std::int32_t bottom,
                       std::int32_t right);

}  // namespace vexel
