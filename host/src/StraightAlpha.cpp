#include "host/StraightAlpha.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

const Table& Straight() {
  static const Table table = MakeTable();
  return table;
}

inline void ConvertOne(const std::uint8_t* bgra, std::uint8_t* out, int red, int blue, const Table& straight) {
  const std::uint8_t b = bgra[0], g = bgra[1], r = bgra[2], a = bgra[3];
  const auto& row = straight[a];
  out[red] = row[r];
  out[1] = row[g];
  out[blue] = row[b];
  out[3] = a;
}

}  // namespace

void PremultipliedBgraToStraight(const std::uint8_t* bgra, std::uint8_t* out, std::int32_t count,
                                 ChannelOrder order) {
  const Table& straight = Straight();
  const int red = order == ChannelOrder::kRgba ? 0 : 2, blue = 2 - red;
  std::int32_t i = 0;
#if defined(__SSE2__)
  // Most of a frame is opaque or empty, where straight and premultiplied
  // agree: four such pixels at a time only have red and blue swapped, or stay
  // zero. Pixels in between take the table.
  const __m128i alpha = _mm_set1_epi32(int(0xff000000u)), greenAlpha = _mm_set1_epi32(int(0xff00ff00u));
  const __m128i lowByte = _mm_set1_epi32(0xff), zero = _mm_setzero_si128();
  for (; i + 4 <= count; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgra + std::size_t(i) * 4));
    const __m128i a = _mm_and_si128(p, alpha);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xffff) {
      __m128i q = p;
      if (red == 0) {
        q = _mm_or_si128(_mm_and_si128(p, greenAlpha),
                         _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), lowByte),
                                      _mm_slli_epi32(_mm_and_si128(p, lowByte), 16)));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t(i) * 4), q);
    } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t(i) * 4), zero);
    } else {
      for (int k = 0; k < 4; ++k) {
        ConvertOne(bgra + std::size_t(i + k) * 4, out + std::size_t(i + k) * 4, red, blue, straight);
      }
    }
  }
#endif
  for (; i < count; ++i) ConvertOne(bgra + std::size_t(i) * 4, out + std::size_t(i) * 4, red, blue, straight);
}

}  // namespace host
