#include "host/StraightAlpha.h"

#include <array>

namespace host {
namespace {

// straight[a][c]: the straight value of premultiplied colour c at alpha a. One
// lookup per channel keeps a full-size frame's conversion well below its render.
using Table = std::array<std::array<std::uint8_t, 256>, 256>;

Table MakeTable() {
  Table t{};
  for (unsigned a = 1; a < 256; ++a) {
    for (unsigned c = 0; c < 256; ++c) {
      const unsigned v = (c * 255 + a / 2) / a;
      t[a][c] = std::uint8_t(v > 255 ? 255 : v);
    }
  }
  return t;
}

}  // namespace

void PremultipliedBgraToStraight(const std::uint8_t* bgra, std::uint8_t* out, std::int32_t count,
                                 ChannelOrder order) {
  static const Table straight = MakeTable();
  const int red = order == ChannelOrder::kRgba ? 0 : 2, blue = 2 - red;
  for (std::int32_t i = 0; i < count; ++i, bgra += 4, out += 4) {
    const std::uint8_t b = bgra[0], g = bgra[1], r = bgra[2], a = bgra[3];
    const auto& row = straight[a];
    out[red] = row[r];
    out[1] = row[g];
    out[blue] = row[b];
    out[3] = a;
  }
}

}  // namespace host
