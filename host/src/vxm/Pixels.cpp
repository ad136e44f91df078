/*
 * Converts a frame from the module's premultiplied BGRA to packed straight pixels, row by row.
 * FrameView::Row follows the sign of rowBytes, so bottom-up frames also come out top-down.
 */
#include "vxm/Pixels.h"

#include <cstring>

namespace vxm {

std::vector<std::uint8_t> StraightPixels(const FrameView& frame, ChannelOrder order,
                                         const std::optional<Colour>& background) {
  const std::size_t rowLength = std::size_t(frame.width) * 4;
  std::vector<std::uint8_t> out(rowLength * std::size_t(frame.height));
  std::uint8_t under[4] = {0, 0, 0, 0};
  if (background) PremultipliedPixel(*background, under);
  for (std::int32_t y = 0; y < frame.height; ++y) {
    std::uint8_t* dest = out.data() + rowLength * std::size_t(y);
    const std::uint8_t* source = frame.Row(y);
    if (background) {
      // Composite into the output row, then convert it where it lies.
      for (std::int32_t x = 0; x < frame.width; ++x) {
        std::memcpy(dest + 4 * x, under, 4);
        Over(source + 4 * x, dest + 4 * x);
      }
      // From here source and dest are the same row, so the conversion below works in place and the
      // frame itself is never written to.
      source = dest;
    }
    host::PremultipliedBgraToStraight(source, dest, frame.width, order);
  }
  return out;
}

}  // namespace vxm
