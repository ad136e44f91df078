#pragma once
// The engine's two dialects, told apart before either reader runs, and what
// each accepts: one set of limits for each, from which its messages are built.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Json.h"
#include "LottieMovie.h"
#include "Movie.h"

namespace vexel {

enum class Dialect { kVxm, kLottie };

// The dialect of a movie's document, from its top level alone (the values
// there are skipped, not read): an object with a member named "layers" and
// none named "format" is Lottie, anything else is VXM, whose reader then says
// what is wrong with it. A document cut short or broken is judged by the
// members before the break. A dotLottie or .tgs file is opened first (by its
// magic bytes, LottieContainer.h): what it holds is judged the same way.
Dialect DialectOf(const std::string& document);

const char* NameOf(Dialect dialect);

struct DialectLimits {
  JsonLimits json;
  std::int32_t maxSide;         // pixels of the stage's width and of its height
  std::int32_t maxPixelsSide;   // the stage holds at most this squared pixels
};

inline constexpr DialectLimits kVxmLimits{{kMaxFileBytes, kMaxNesting, kMaxJsonValues}, kMaxStageSize,
                                          kMaxStagePixelsSide};
// Every value costs memory and an ordered object looks its members up one by
// one: Lottie's JSON is bounded in members too.
inline constexpr DialectLimits kLottieLimits{{kMaxFileBytes, kMaxLottieNesting, kMaxLottieValues, kMaxLottieKeys},
                                             kMaxStageSize, kMaxLottieStagePixelsSide};

// A stage of `width` x `height` pixels (each within the sides' limit),
// refused if it holds more pixels than `limits` allow: the message, or empty.
std::string StageAreaRefusal(std::int64_t width, std::int64_t height, const DialectLimits& limits);

// A limit as a message states it: whole numbers in digits, powers of ten
// from a million on as 1e6, 1e7, ...; others as printf's %g writes them.
std::string LimitText(double limit);

}  // namespace vexel
