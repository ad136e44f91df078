#pragma once
// The engine's second dialect: a Lottie animation, validated here before
// rlottie parses it, and played by rlottie.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LottieAssets.h"
#include "Movie.h"

namespace rlottie {
class Animation;
}

namespace vexel {

class CompactDocument;

struct LottieMovie {
  LottieMovie();
  ~LottieMovie();
  // rlottie numbers frames from ip itself: engine frame n is Lottie frame ip + n.
  std::unique_ptr<rlottie::Animation> animation;
  std::vector<std::uint32_t> scratch;  // rlottie clears what it renders into
  // The largest surface rlottie may draw a frame into within the budget
  // (LottieBudget.h): a zoomed camera draws no larger, and stretches.
  double maxRenderPixels = 0;
  bool failed = false;  // rlottie threw while drawing: it is not drawn again
};

// Lottie stages may be as large as real posters (8192 x 8192): the resource
// model (LottieBudget.h) bounds what drawing one costs, as it grows with the area.
inline constexpr std::int32_t kMaxLottieStagePixelsSide = 8192;
inline constexpr std::int64_t kMaxLottieStagePixels = std::int64_t(kMaxLottieStagePixelsSide) * kMaxLottieStagePixelsSide;
inline constexpr int kMaxLottieNesting = 64;
inline constexpr std::size_t kMaxLottieValues = 4000000;  // every JSON value of the document
inline constexpr std::size_t kMaxLottieKeys = 128;       // members of one object
inline constexpr std::size_t kMaxLottieLayers = 10000;
inline constexpr double kMaxLottieMagnitude = 1e7;        // rlottie computes in float
inline constexpr double kMaxRepeaterCopies = 1000;
inline constexpr double kMaxRepeatedCopies = 100000;      // through nested repeaters
inline constexpr double kMaxStarPoints = 1000;

// Loads `text`, a Lottie document (Dialect.h: the dialect is settled before),
// into `movie`: stage size, frame rate, frame count (op - ip) and the
// animation, or why the document is refused. The text becomes rlottie's
// (rewritten first where the engine's pass rewrites it). Pictures its assets name by file come from `pictures` (none for
// a document given as data). Never throws.
LoadResult LoadLottie(std::string text, Movie& movie, const PictureSource& pictures = PictureSource::None());
// The same, with `text` already read by the compact reader into `read` (with
// the Lottie limits, successfully or not), which it clears.
LoadResult LoadLottie(std::string text, CompactDocument& read, Movie& movie, const PictureSource& pictures);

// Whether a document beyond the resource budget is refused (always, but in
// the tests of rlottie's own defences, which switch it off through the
// engine's controls). Switched off, such a document is drawn into surfaces of
// at most this many pixels.
extern std::atomic<bool> gLottieBudgetEnforced;
inline constexpr double kMaxUnbudgetedRenderPixels = 4096.0 * 4096.0;

}  // namespace vexel
