#include "playerhost/Camera.h"

#include "common/Truncation.h"

namespace ImporterVexel {

CameraMatrix& MultiplyMatrix(CameraMatrix& left, const CameraMatrix& right) {
  // Both copied first: `right` may be `left` itself.
  const CameraMatrix a = left;
  const CameraMatrix b = right;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      left.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    }
  }
  return left;
}

VPError SetCameraMatrix(VPP* player, const CameraMatrix& matrix) {
  const std::int32_t quality = VPW_GetQuality(player);
  // The engine answers 0 to 3; anything else (a fault) shifts by nothing
  // rather than by an undefined amount.
  const double s = static_cast<double>(1 << (quality >= 0 && quality < 31 ? quality : 0));
  const auto& m = matrix.m;
  VPMatrix camera{};
  camera.a = TruncateSaturating<std::int32_t>(s * m[0][0] / 20 * 65536);
  camera.b = TruncateSaturating<std::int32_t>(s * m[0][1] / 20 * 65536);
  camera.c = TruncateSaturating<std::int32_t>(s * m[1][0] / 20 * 65536);
  camera.d = TruncateSaturating<std::int32_t>(s * m[1][1] / 20 * 65536);
  camera.tx = TruncateSaturating<std::int32_t>(m[2][0] * 16 / s);
  camera.ty = TruncateSaturating<std::int32_t>(m[2][1] * 16 / s);
  return VPW_SetCamera(player, &camera);
}

}  // namespace ImporterVexel
