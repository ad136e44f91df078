#pragma once
// What rendering a Lottie document will instantiate and cost, worked out from
// the validated document before rlottie sees it, so that a small document
// cannot make rlottie take the host's memory or time (rlottie is built
// without exceptions: an allocation that fails inside it ends the process).
// docs/lottie.md states the limits, the constants and how they were measured.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "CompactJson.h"
#include "Json.h"
#include "LottieAssets.h"

namespace vexel {

// Instances, every use of a precomposition and every repeater copy counted.
inline constexpr double kMaxLottieLayerInstances = 20000;
inline constexpr double kMaxLottieShapeInstances = 200000;  // shape items: groups, paths, paints, ...
inline constexpr double kMaxLottiePathPoints = 2000000;     // path points built for one frame
inline constexpr double kMaxLottieMasks = 5000;
inline constexpr double kMaxLottieMattes = 200;
inline constexpr int kMaxLottiePrecompDepth = 32;  // precompositions inside one another
// Pictures, by the size their headers state: one (at most a square of this
// side), and all of them (as many such squares as this).
inline constexpr int kMaxLottiePictureSide = 4096;
inline constexpr int kMaxLottieLargestPictures = 2;
inline constexpr double kMaxLottiePicturePixels = double(kMaxLottiePictureSide) * kMaxLottiePictureSide;
inline constexpr double kMaxLottiePicturesPixels = kMaxLottieLargestPictures * kMaxLottiePicturePixels;
// One frame at the stage's size, estimated for one core of the machine the
// constants were measured on.
inline constexpr double kMaxLottieDrawSeconds = 0.5;
// The peak that loading and drawing one frame need. A stage so large that
// the frame's own two surfaces (the player's bitmap and rlottie's scratch)
// take more than 256 MiB (a poster beyond 32 M px) may take those and 256 MiB.
inline constexpr double kMaxLottieMemoryBytes = 512.0 * 1024 * 1024;
inline constexpr double kMaxLottieMemoryBeyondStageBytes = 256.0 * 1024 * 1024;
// Drawn larger than the stage (a zoomed camera), the margin to what a frame
// must never take (2 s, 1 GB) may shrink to half.
inline constexpr double kMaxLottieZoomedDrawSeconds = 1.0;
inline constexpr double kMaxLottieZoomedMemoryBytes = 768.0 * 1024 * 1024;

struct LottieMeasures {
  double layers = 0;  // layer instances
  double shapes = 0;  // shape item instances
  double points = 0;  // path points built for each frame
  double masks = 0;
  double mattes = 0;
  int precompDepth = 0;
  double largestPicture = 0;  // pixels
  double picturePixels = 0;
  double drawSeconds = 0;  // estimated, one core, at the stage's size
  double memoryBytes = 0;  // estimated peak at the stage's size
  // The largest area a frame may be drawn at (a zoomed camera) with its
  // estimates within kMaxLottieZoomedDrawSeconds and kMaxLottieZoomedMemoryBytes.
  double maxRenderPixels = 0;
};

// Measures `root` (the document as rlottie will read it, assets guarded, of
// `textBytes` bytes and `values` JSON values) with its `pictures`, and throws
// LottieRefusal (kOutOfRange) naming the limit and the place of the first
// measure beyond its limit.
LottieMeasures MeasureLottie(const CompactJson& root, const std::vector<LottiePicture>& pictures,
                             std::size_t textBytes, std::size_t values);
// The same of a parsed tree, through a compact copy of it.
LottieMeasures MeasureLottie(const OrderedJson& root, const std::vector<LottiePicture>& pictures,
                             std::size_t textBytes, std::size_t values);

}  // namespace vexel
