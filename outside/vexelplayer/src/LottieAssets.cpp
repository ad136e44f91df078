/*
 * Walks a document's assets so that rlottie finds nothing to open on the disk: pictures end up
 * inside the document as data: URIs, and other named content is dropped with a warning. An asset
 * with a "p" is first classified by media type or extension; a picture's bytes then come from its
 * URI or from the PictureSource, their header is read for the size, and bytes from a file go back
 * into the asset as Base64. Refusals leave as exceptions and the root is changed in place, so
 * after one the earlier assets are already rewritten.
 */
#include "LottieAssets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "File.h"
#include "LottieRefusal.h"
#include "PictureHeader.h"

namespace vexel {
namespace {

using json = OrderedJson;

// The cast matters: std::tolower is undefined for a negative char, which a UTF-8 byte can be.
std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool Among(const std::string& word, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

// What an asset that names content holds, from a data: URI's media type or a
// file name's extension: "a picture", "a sound", ...; empty when neither tells.
std::string KindOf(const json& asset, const std::string& path) {
  // Holds either the first half of a media type or a bare extension, so the tests below check both
  // vocabularies against one string.
  std::string type;
  if (path.rfind("data:", 0) == 0) {
    // For "data:image/png;base64,..." the ";" is at 14, so 9 characters, "image/png", are taken
    // and then cut to "image". With neither ";" nor "," the count stays huge and substr takes the
    // rest.
    type = Lower(path.substr(5, path.find_first_of(";,") - 5));
    type = type.substr(0, type.find('/'));
  } else {
    // Separators are searched along with the dot so that a dot in a folder's name is not taken for
    // an extension: "v1.2/img" stops at "/" and leaves the type empty.
    const std::size_t dot = path.find_last_of("./\\");
    if (dot != std::string::npos && path[dot] == '.') type = Lower(path.substr(dot + 1));
  }
  if (type == "image" ||
      Among(type, {"png", "jpg", "jpeg", "gif", "webp", "bmp", "tif", "tiff", "svg", "avif", "heic"})) {
    return "a picture";
  }
  if (type == "audio" ||
      Among(type, {"mp3", "wav", "ogg", "oga", "opus", "aac", "m4a", "flac", "aif", "aiff", "wma"})) {
    return "a sound";
  }
  if (type == "video" || Among(type, {"mp4", "mov", "m4v", "webm", "avi", "mkv"})) return "a video";
  if (Among(type, {"ttf", "otf", "woff", "woff2"})) return "a font";
  // Tested last, so a "t" of 3 counts only where the type matched no kind above.
  const auto t = asset.find("t");
  if (type == "application" || type == "text" || type == "json" || (t != asset.end() && *t == 3)) {
    return "a data source";
  }
  return "";
}

// Base64 with padding, for a picture read from a file.
std::string Base64(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  // Three bytes make 24 bits, read out as four groups of 6. A last group of one byte, "M" (0x4D),
  // gives 19 and 16, hence "TQ==".
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) n |= std::uint8_t(bytes[i + 2]);
    text += kAlphabet[n >> 18];
    text += kAlphabet[(n >> 12) & 63];
    text += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return text;
}

// The header of a picture rlottie will decode; a picture of no readable
// size is refused.
PictureHeader Checked(const PictureBytes& bytes, const std::string& where) {
  PictureHeader header = ReadPictureHeader(bytes);
  if (!header.read) {
    RefuseLottie(LoadError::kMalformed, "a picture whose size cannot be read: " + header.problem, where);
  }
  return header;
}

// The bytes of the picture an asset names by `u` + `p` (joined as `file`),
// from `source`; refuses, with the path and the reason, what it cannot give.
std::string ReadPicture(const PictureSource& source, const std::string& u, const std::string& p,
                         const std::string& file, const std::string& where) {
  const std::string named = "an image asset names the file \"" + file + "\"";
  switch (source.kind) {
    case PictureSource::Kind::kFolder: {
      std::string bytes;
      // The size limit goes along with the read here, while an archive's picture is already in
      // memory and is measured afterwards.
      const LoadResult read = ReadFileInFolder(source.folder, file, kMaxPictureFileBytes, bytes);
      if (read.error != LoadError::kNone) RefuseLottie(read.error, "an image asset: " + read.reason, where);
      return bytes;
    }
    case PictureSource::Kind::kArchive: {
      // The archive is asked with "u" and "p" apart, not with the joined name, which serves only
      // the messages.
      const std::string* bytes = source.archive->Picture(u, p);
      if (!bytes) RefuseLottie(LoadError::kMissing, named + ", which is not among the dotLottie file's pictures", where);
      if (bytes->size() > kMaxPictureFileBytes) {
        RefuseLottie(LoadError::kOutOfRange,
                     named + ", larger than " + std::to_string(kMaxPictureFileBytes >> 20) + " MiB", where);
      }
      return *bytes;
    }
    case PictureSource::Kind::kSticker:
      RefuseLottie(LoadError::kMalformed, named + "; a Telegram sticker holds only pictures embedded as data: URIs",
                   where);
    case PictureSource::Kind::kNone: break;
  }
  // Also ends the function for kNone: RefuseLottie throws, so no return value is needed here or
  // after the sticker's case.
  RefuseLottie(LoadError::kMalformed, named + "; the engine reads only pictures embedded as data: URIs", where);
}

}  // namespace

PictureSource PictureSource::Of(const LottieContainer& file, const std::string& path) {
  switch (file.kind) {
    // Keeps a pointer to `file`, not a copy.
    case LottieContainer::Kind::kDotLottie: return Archive(file);
    case LottieContainer::Kind::kTelegramSticker: return Sticker();
    case LottieContainer::Kind::kPlain: break;
  }
  const std::filesystem::path folder = std::filesystem::u8path(path).parent_path();
  // A bare name such as "a.json" has no parent path, so "." stands for the current folder.
  return Folder(folder.empty() ? "." : folder.u8string());
}

std::vector<LottiePicture> GuardLottieAssets(json& root, const PictureSource& source,
                                             std::vector<LoadWarning>& warnings) {
  std::vector<LottiePicture> pictures;
  const auto assets = root.find("assets");
  if (assets == root.end()) return pictures;
  if (!assets->is_array()) RefuseLottie(LoadError::kMalformed, "\"assets\" must be an array", "/assets");
  for (std::size_t i = 0; i < assets->size(); ++i) {
    json& asset = (*assets)[i];
    const std::string where = "/assets/" + std::to_string(i);
    if (!asset.is_object()) RefuseLottie(LoadError::kMalformed, "an asset must be an object", where);
    // rlottie reads a picture for any asset with "p": from "u" + "p" on the
    // disk unless "e" is a non-zero integer, then from a data: URI in "p".
    const auto p = asset.find("p");
    // An asset without "p", such as a precomposition, passes untouched.
    if (p == asset.end()) continue;
    if (!p->is_string()) RefuseLottie(LoadError::kMalformed, "\"p\" must be a string", where + "/p");
    const std::string path = p->get<std::string>();
    const auto u = asset.find("u");
    const std::string folder = u != asset.end() && u->is_string() ? u->get<std::string>() : "";
    // Joined with no separator added: "images/" and "a.png" give "images/a.png", but "images"
    // would give "imagesa.png".
    const std::string file = folder + path;
    std::string kind = KindOf(asset, path);
    // A name that tells nothing, such as "img_0", still counts as a picture if the asset states a
    // width and a height.
    if (kind.empty() && asset.contains("w") && asset.contains("h")) kind = "a picture";
    if (kind != "a picture") {
      const std::string named = path.rfind("data:", 0) == 0 ? "embedded" : "\"" + file + "\"";
      // The cap limits only the list of warnings; the members below are erased either way.
      if (warnings.size() < kMaxWarnings) {
        warnings.push_back({where, (kind.empty() ? std::string("an asset of unknown kind") : kind) + " (" + named +
                                       ") is ignored: the engine plays only pictures among assets"});
      }
      // Without "p" rlottie reads no picture for this asset. The asset itself stays in the array,
      // so later "/assets/N" places keep their index.
      asset.erase("p");
      asset.erase("u");
      asset.erase("e");
      continue;
    }
    if (path.rfind("data:", 0) == 0) {
      const PictureHeader header = Checked(DataUriBytes(path), where);
      pictures.push_back({where, header.width, header.height});
    } else {
      const std::string bytes = ReadPicture(source, folder, path, file, where);
      const PictureHeader header = Checked(PlainBytes(bytes), where);
      pictures.push_back({where, header.width, header.height});
      const char* type = header.format == std::string("PNG") ? "data:image/png" : "data:image/jpeg";
      // The picture is embedded only after its header was read, so unreadable bytes never reach
      // rlottie this way.
      asset["p"] = type + std::string(";base64,") + Base64(bytes);
    }
    // Set for pictures embedded from the start too: with an "e" of 0, rlottie would take the URI
    // in "p" for a file name.
    asset["e"] = 1;
    asset.erase("u");
  }
  return pictures;
}

}  // namespace vexel
