#pragma once
// Premultiplied BGRA pixels, as the module delivers them, to the straight-alpha
// RGBA that image files and editing frameworks take.
#include <cstdint>

namespace host {

// Converts `count` pixels from `bgra` to `rgba` (the two may not overlap).
// Colour is divided by alpha and rounded, clamped to 255; alpha 0 gives black.
void PremultipliedBgraToStraightRgba(const std::uint8_t* bgra, std::uint8_t* rgba, std::int32_t count);

}  // namespace host
