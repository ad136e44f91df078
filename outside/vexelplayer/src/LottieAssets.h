#pragma once
// The guard between a Lottie document and the files on the disk: rlottie
// opens any file an image asset names (relative to the process's working
// folder, or absolute), so every asset is rewritten or refused before rlottie
// sees the document.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Json.h"
#include "LottieContainer.h"
#include "Movie.h"

namespace vexel {

// A picture rlottie will decode, with the size its header states.
struct LottiePicture {
  std::string where;  // the asset, e.g. "/assets/3"
  std::uint32_t width = 0, height = 0;
};

inline constexpr std::size_t kMaxPictureFileBytes = 32u << 20;

// Where the pictures a document names by "u" + "p" come from: the folder of
// its file, the picture folder of its dotLottie archive, or nowhere (a
// document given as data, a Telegram sticker, whose pictures are embedded).
struct PictureSource {
  enum class Kind { kNone, kFolder, kArchive, kSticker };
  Kind kind = Kind::kNone;
  std::string folder;                        // kFolder
  const LottieContainer* archive = nullptr;  // kArchive: its `pictures`, which must outlive the guard

  static PictureSource None() { return {}; }
  static PictureSource Folder(std::string folder) { return {Kind::kFolder, std::move(folder), nullptr}; }
  static PictureSource Archive(const LottieContainer& file) { return {Kind::kArchive, "", &file}; }
  static PictureSource Sticker() { return {Kind::kSticker, "", nullptr}; }
  // The source of the pictures of `file`, opened from the file at `path`.
  static PictureSource Of(const LottieContainer& file, const std::string& path);
};

// Rewrites the assets of `root` so that rlottie reads no file: a picture
// embedded as a data: URI is marked embedded (rlottie then decodes it from
// memory whatever its "e" and "u" said); a picture that names a file is read
// from `source` by the engine itself and embedded, or refused with its path
// and the reason; audio, video and other assets lose what they name, with a
// warning in `warnings`. Pictures whose PNG or JPEG header cannot be read are
// refused. Answers the pictures rlottie will decode. Throws LottieRefusal.
std::vector<LottiePicture> GuardLottieAssets(OrderedJson& root, const PictureSource& source,
                                             std::vector<LoadWarning>& warnings);

}  // namespace vexel
