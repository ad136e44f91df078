#pragma once
// The guard between a Lottie document and the files on the disk: rlottie
// opens any file an image asset names (relative to the process's working
// folder, or absolute), so every asset is rewritten or refused before rlottie
// sees the document.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Movie.h"

namespace vexel {

// A picture rlottie will decode, with the size its header states.
struct LottiePicture {
  std::string where;  // the asset, e.g. "/assets/3"
  std::uint32_t width = 0, height = 0;
};

inline constexpr std::size_t kMaxPictureFileBytes = 32u << 20;

// Rewrites the assets of `root` so that rlottie reads no file: a picture
// embedded as a data: URI is marked embedded (rlottie then decodes it from
// memory whatever its "e" and "u" said); a picture that names a file is read
// from `folder` by the engine itself and embedded, or refused while `folder`
// is empty; audio, video and other assets lose what they name, with a warning
// in `warnings`. Pictures whose PNG or JPEG header cannot be read are refused.
// Answers the pictures rlottie will decode. Throws LottieRefusal.
std::vector<LottiePicture> GuardLottieAssets(nlohmann::ordered_json& root, const std::string& folder,
                                             std::vector<LoadWarning>& warnings);

}  // namespace vexel
