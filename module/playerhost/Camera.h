#pragma once
// Composing the caller's transform and handing it to the engine as a camera.
#include <cstdint>

#include "platform/VexelPlayer.h"

namespace ImporterVexel {

// 3 × 3, row-major; a point is the row vector (x, y, 1) times the matrix.
struct CameraMatrix {
  double m[3][3];
};

// Replaces `left` with left × right and answers it.
CameraMatrix& MultiplyMatrix(CameraMatrix& left, const CameraMatrix& right);

// Gives the engine the camera `matrix` in its fixed-point form at the
// player's quality. Reads [0][0], [0][1], [1][0], [1][1], [2][0], [2][1].
// Answers the engine's VPError: a camera the engine did not take would show
// every later frame through the camera before it.
VPError SetCameraMatrix(VPP* player, const CameraMatrix& matrix);

// The identity camera (SetCameraMatrix reads no other diagonal element).
inline constexpr CameraMatrix kIdentityCamera = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}};

}  // namespace ImporterVexel
