#pragma once
// Premultiplied BGRA pixels, as the module delivers them, to the straight-alpha
// pixels that image files, pipes and editing frameworks take.
#include <cstdint>

namespace host {

enum class ChannelOrder { kRgba, kBgra };

// Converts `count` pixels from `bgra` to straight alpha in `order` (the two
// buffers may be the same, not otherwise overlapping). Colour is divided by
// alpha and rounded, clamped to 255; alpha 0 gives black.
void PremultipliedBgraToStraight(const std::uint8_t* bgra, std::uint8_t* out, std::int32_t count,
                                 ChannelOrder order);

inline void PremultipliedBgraToStraightRgba(const std::uint8_t* bgra, std::uint8_t* rgba, std::int32_t count) {
  PremultipliedBgraToStraight(bgra, rgba, count, ChannelOrder::kRgba);
}

}  // namespace host
