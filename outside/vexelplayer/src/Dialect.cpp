/*
 * Tells the two document dialects apart by their top-level member names, and words limits and
 * refusals for messages.
 */
#include "Dialect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace vexel {

Dialect DialectOf(const std::string& document) {
  const std::vector<std::string> names = TopLevelNames(document);
  const auto named = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  // A document with both names, or with neither, counts as VXM.
  return named("layers") && !named("format") ? Dialect::kLottie : Dialect::kVxm;
}

const char* NameOf(Dialect dialect) { return dialect == Dialect::kLottie ? "Lottie" : "VXM"; }

std::string StageAreaRefusal(std::int64_t width, std::int64_t height, const DialectLimits& limits) {
  const std::int64_t side = limits.maxPixelsSide;
  // The limit is on area, not on each side: with a side of 4096, a stage of 8192 x 2048 just
  // passes. An empty result means accepted.
  if (width * height <= side * side) return "";
  return "the stage of " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels is larger than the limit of " + std::to_string(side * side) + " pixels (" + std::to_string(side) +
         " x " + std::to_string(side) + ")";
}

std::string LimitText(double limit) {
  char text[32];
  const double power = std::log10(std::fabs(limit));
  // Whole powers of ten from a million up are shortened: 1000000 gives 1e6, while 250000 is
  // written out and 0.5 falls through to %g.
  if (limit != 0 && power >= 6 && power == std::round(power)) {
    std::snprintf(text, sizeof text, "%s1e%.0f", limit < 0 ? "-" : "", power);
  } else if (limit == std::trunc(limit) && std::fabs(limit) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", limit);
  } else {
    std::snprintf(text, sizeof text, "%g", limit);
  }
  return text;
}

}  // namespace vexel
