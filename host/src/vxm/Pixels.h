#pragma once
// Frames as the module delivers them (premultiplied BGRA) and the straight
// pixels that files and pipes carry.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/StraightAlpha.h"
#include "vxm/Values.h"

namespace vxm {

// Premultiplied BGRA rows `rowBytes` apart; negative when the rows run
// bottom-up from `pixels`.
struct FrameView {
  const std::uint8_t* pixels = nullptr;
  std::int32_t width = 0, height = 0;
  std::ptrdiff_t rowBytes = 0;
  const std::uint8_t* Row(std::int32_t y) const { return pixels + std::ptrdiff_t(y) * rowBytes; }
};

using host::ChannelOrder;

// The frame as tightly packed, top-down, straight-alpha pixels in `order`,
// composited over `background` when one is given (opaque if it is).
std::vector<std::uint8_t> StraightPixels(const FrameView& frame, ChannelOrder order,
                                         const std::optional<Colour>& background);

// Premultiplied BGRA "over": `dest` (a premultiplied pixel) gets `source` on top.
inline void Over(const std::uint8_t* source, std::uint8_t* dest) {
  const unsigned inverse = 255u - source[3];
  for (int c = 0; c < 4; ++c) dest[c] = std::uint8_t(source[c] + (dest[c] * inverse + 127) / 255);
}

// A colour as one premultiplied BGRA pixel.
inline void PremultipliedPixel(const Colour& colour, std::uint8_t* out) {
  const unsigned a = colour.alpha;
  out[0] = std::uint8_t((colour.blue * a + 127) / 255);
  out[1] = std::uint8_t((colour.green * a + 127) / 255);
  out[2] = std::uint8_t((colour.red * a + 127) / 255);
  out[3] = std::uint8_t(a);
}

}  // namespace vxm
