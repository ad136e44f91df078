#pragma once
// How much of the host's frame cache may hold: one budget for every host here
// (the vxm command's --cache-mib, the MLT producer's cache_mib), counted in
// whole mebibytes of frame buffers.
//
// The cache keeps frames, least recently used out first, while their bytes
// stay within the budget, and always the newest frame: a budget of 0, the
// default, keeps that one frame and nothing more. A host that asks for each
// frame once (vxm render and sheet, melt rendering to a file) gains nothing
// from a larger cache but its memory; an editor that shows frames again
// (scrubbing, a paused monitor) sets a budget for them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

class CacheBudget {
 public:
  static constexpr std::size_t kDefaultMiB = 0;
  static constexpr std::size_t kMaxMiB = std::size_t(1) << 20;  // 1 TiB: more than any machine holds

  constexpr CacheBudget() = default;
  // `mebibytes` held at kMaxMiB.
  static constexpr CacheBudget MiB(std::size_t mebibytes) {
    CacheBudget b;
    b.mib = mebibytes < kMaxMiB ? mebibytes : kMaxMiB;
    return b;
  }
  // Decimal digits naming 0 to kMaxMiB mebibytes; nothing for anything else.
  static std::optional<CacheBudget> Parse(std::string_view text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::size_t value = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + std::size_t(c - '0');
    }
    if (value > kMaxMiB) return std::nullopt;
    return MiB(value);
  }

  constexpr std::size_t Mebibytes() const { return mib; }
  constexpr std::size_t Bytes() const { return mib << 20; }
  // Whether frames beyond the newest are kept.
  constexpr bool KeepsFrames() const { return mib > 0; }
  constexpr bool operator==(const CacheBudget& o) const { return mib == o.mib; }
  constexpr bool operator!=(const CacheBudget& o) const { return mib != o.mib; }

 private:
  std::size_t mib = kDefaultMiB;
};

}  // namespace host
