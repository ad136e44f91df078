#pragma once
// Doubles to integers as the host and the engine want them: truncated toward
// zero. Values from a host (a transform, a rate) may be NaN, infinite or out
// of range, where a plain conversion is undefined: those saturate, NaN to 0.
#include <cmath>
#include <limits>

namespace ImporterVexel {

template <typename Integer>
Integer TruncateSaturating(double value) {
  constexpr double kMax = static_cast<double>(std::numeric_limits<Integer>::max());
  constexpr double kMin = static_cast<double>(std::numeric_limits<Integer>::min());
  if (std::isnan(value)) return 0;
  if (value >= kMax) return std::numeric_limits<Integer>::max();
  if (value <= kMin) return std::numeric_limits<Integer>::min();
  return static_cast<Integer>(value);
}

}  // namespace ImporterVexel
