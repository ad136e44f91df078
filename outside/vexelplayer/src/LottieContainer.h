#pragma once
// The two containers Lottie animations travel in, recognised by their first
// bytes whatever the file is called: dotLottie (.lottie, a zip of a manifest,
// animations and pictures) and Telegram stickers (.tgs, a gzip stream of one
// Lottie document). Both are opened under limits that bound the memory a
// hostile file can take: entries, sizes, the compression ratio and names.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Movie.h"

namespace vexel {

// Entries of a zip, directories included. libzip reads the whole central
// directory when it opens an archive; real dotLottie files hold tens.
inline constexpr std::size_t kMaxZipEntries = 1000;
// What one entry may inflate to: the limit of a plain movie file.
inline constexpr std::uint64_t kMaxZipEntryBytes = kMaxFileBytes;
// What all entries together may inflate to (pictures included).
inline constexpr std::uint64_t kMaxZipTotalBytes = 128u << 20;
// Inflated to compressed size. Lottie JSON deflates 10 to 30 times (up to
// about 60 pretty-printed), pictures hardly at all; deflate reaches 1032 at
// most, which is what a zip bomb uses. Entries below the floor are exempt:
// a small entry costs little whatever its ratio.
inline constexpr std::uint64_t kMaxZipRatio = 200;
inline constexpr std::uint64_t kZipRatioFloorBytes = 1u << 20;
// End-of-archive records libzip would try, each with its own directory: a
// real zip has one.
inline constexpr std::size_t kMaxZipEndRecords = 4;
inline constexpr std::size_t kMaxZipNameBytes = 1024;
inline constexpr std::size_t kMaxManifestBytes = 1u << 20;
inline constexpr int kMaxManifestNesting = 16;
inline constexpr std::size_t kMaxManifestValues = 100000;
// What a gzip stream may inflate to, counted as it inflates (the size in its
// trailer is the sender's word): the limit of a plain movie file.
inline constexpr std::size_t kMaxGzipBytes = kMaxFileBytes;

// A movie file's content, opened. For a dotLottie file, `pictures` holds
// every file under its picture folder ("images/", or "i/" in the second
// version of the format) by its path inside the archive, e.g.
// "images/img_0.png". An image asset of the animation names one by its "u"
// (the folder, usually "/images/") and "p" (the file name): `Picture(u, p)`
// finds it.
struct LottieContainer {
  enum class Kind { kPlain, kDotLottie, kTelegramSticker };
  Kind kind = Kind::kPlain;
  std::string document;   // the Lottie document's text; for kPlain, the file's bytes as they are
  std::string animation;  // dotLottie: the entry the document came from, e.g. "animations/intro.json"
  std::map<std::string, std::string> pictures;

  // The picture an asset's "u" and "p" name, or null: u's leading "/" or
  // "./" is dropped and u and p are joined by one "/".
  const std::string* Picture(const std::string& u, const std::string& p) const;
};

// Opens `bytes`, a whole movie file, into `container`: a zip becomes the
// dotLottie's animation (the manifest's active one if it names one, else
// its first) and pictures, a gzip stream its inflated text, anything else
// stays as it is (kPlain). Refuses, with kMalformed or kOutOfRange (a limit
// above, named in the message), what cannot be opened so. Never throws.
LoadResult OpenLottieContainer(std::string bytes, LottieContainer& container);

// The refusal of a container whose document is no Lottie animation, or no
// JSON: `parsed` is the reader's answer to the document, which says why and
// where when it is no JSON at all.
LoadResult NotLottie(const LottieContainer& container, LoadResult parsed);

}  // namespace vexel
