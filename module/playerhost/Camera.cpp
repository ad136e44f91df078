#include "playerhost/Camera.h"

#include <cmath>
#include <limits>

namespace ImporterVexel {

CameraMatrix& MultiplyMatrix(CameraMatrix& left, const CameraMatrix& right) {
  const CameraMatrix before = left;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      left.m[i][j] = before.m[i][0] * right.m[0][j] + before.m[i][1] * right.m[1][j] + before.m[i][2] * right.m[2][j];
    }
  }
  return left;
}

std::int32_t TruncateToInt32(double value) {
  // A transform from the host may hold NaN or infinities; converting those
  // (or anything out of range) straight to an integer is undefined.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

void SetCameraMatrix(VPP* player, const CameraMatrix& matrix) {
  const std::int32_t quality = VPW_GetQuality(player);
  const double s = static_cast<double>(1 << quality);
  const auto& m = matrix.m;
  VPMatrix camera{};
  camera.a = TruncateToInt32(s * m[0][0] / 20 * 65536);
  camera.b = TruncateToInt32(s * m[0][1] / 20 * 65536);
  camera.c = TruncateToInt32(s * m[1][0] / 20 * 65536);
  camera.d = TruncateToInt32(s * m[1][1] / 20 * 65536);
  camera.tx = TruncateToInt32(m[2][0] * 16 / s);
  camera.ty = TruncateToInt32(m[2][1] * 16 / s);
  VPW_SetCamera(player, &camera);
}

}  // namespace ImporterVexel
