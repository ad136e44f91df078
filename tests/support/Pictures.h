#pragma once
// BGRA destination buffers and checks of what a frame of the moving-square
// movie must look like.
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

// Pixels read back as 0xAARRGGBB (bytes B, G, R, A in memory).
struct Dest {
  Dest(int w, int h) : width(w), height(h), rowBytes(w * 4) { pixels.assign(std::size_t(w) * std::size_t(h), 0xDEADBEEF); }
  // A copy of `h` rows of `w` pixels, rows `rowBytes` apart (negative: bottom-up).
  static Dest Copy(const std::uint8_t* rows, int w, int h, std::int64_t rowBytes) {
    Dest d(w, h);
    for (int y = 0; y < h; ++y) std::memcpy(&d.pixels[std::size_t(y) * std::size_t(w)], rows + y * rowBytes, std::size_t(w) * 4);
    return d;
  }
  std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(pixels.data()); }
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  int width, height, rowBytes;
  std::vector<std::uint32_t> pixels;
};

constexpr std::uint32_t kRed = 0xFFFF0000;

// Counts pixels that contradict a red square over (left, top)-(right, bottom)
// on transparent black, ignoring a band of `edge` pixels around its outline.
inline int SquareMismatches(const Dest& d, double left, double top, double right, double bottom, double edge = 1.5) {
  int wrong = 0;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const bool inside = cx > left + edge && cx < right - edge && cy > top + edge && cy < bottom - edge;
      const bool outside = cx < left - edge || cx > right + edge || cy < top - edge || cy > bottom + edge;
      if (inside && d.At(x, y) != kRed) ++wrong;
      if (outside && d.At(x, y) != 0) ++wrong;
    }
  }
  return wrong;
}

}  // namespace testsupport
