#include "vxm/Pixels.h"

namespace vxm {

std::vector<std::uint8_t> StraightPixels(const FrameView& frame, ChannelOrder order,
                                         const std::optional<Colour>& background) {
  std::vector<std::uint8_t> out(std::size_t(frame.width) * std::size_t(frame.height) * 4);
  std::uint8_t under[4] = {0, 0, 0, 0};
  if (background) PremultipliedPixel(*background, under);
  const int red = order == ChannelOrder::kRgba ? 0 : 2, blue = 2 - red;
  std::uint8_t* dest = out.data();
  for (std::int32_t y = 0; y < frame.height; ++y) {
    const std::uint8_t* source = frame.Row(y);
    for (std::int32_t x = 0; x < frame.width; ++x, source += 4, dest += 4) {
      std::uint8_t pixel[4] = {under[0], under[1], under[2], under[3]};
      const std::uint8_t* p = source;
      if (background) Over(source, pixel), p = pixel;
      const unsigned a = p[3];
      // Opaque and empty pixels need no division.
      auto straight = [a](unsigned c) {
        if (a == 255) return std::uint8_t(c);
        if (a == 0) return std::uint8_t(0);
        const unsigned v = (c * 255 + a / 2) / a;
        return std::uint8_t(v > 255 ? 255 : v);
      };
      dest[blue] = straight(p[0]);
      dest[1] = straight(p[1]);
      dest[red] = straight(p[2]);
      dest[3] = std::uint8_t(a);
    }
  }
  return out;
}

}  // namespace vxm
