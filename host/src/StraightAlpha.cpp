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

void PremultipliedBgraToStraightRgba(const std::uint8_t* bgra, std::uint8_t* rgba, std::int32_t count) {
  static const Table straight = MakeTable();
  for (std::int32_t i = 0; i < count; ++i, bgra += 4, rgba += 4) {
    const auto& row = straight[bgra[3]];
    rgba[0] = row[bgra[2]];
    rgba[1] = row[bgra[1]];
    rgba[2] = row[bgra[0]];
    rgba[3] = bgra[3];
  }
}

}  // namespace host
