#pragma once
// 32-bit BGRA pictures and checks of what a frame of the moving-square
// movie must look like.
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

// A 32-bit picture: a host's destination buffer, the engine's target bitmap
// or a conversion's source. Pixels read back as 0xAARRGGBB (bytes B, G, R, A
// in memory); rows sit `rowBytes` apart, tightly packed unless given.
struct Picture {
  static constexpr std::uint32_t kUnwritten = 0xDEADBEEF;  // what no draw writes

  Picture(int w, int h, std::uint32_t fill = kUnwritten, int rowBytes = 0)
      : width(w), height(h), rowBytes(rowBytes > 0 ? rowBytes : w * 4) {
    pixels.assign(std::size_t(this->rowBytes / 4) * std::size_t(h), fill);
  }
  // A copy of `h` rows of `w` pixels, rows `rowBytes` apart (negative: bottom-up).
  static Picture Copy(const std::uint8_t* rows, int w, int h, std::int64_t rowBytes) {
    Picture d(w, h);
    for (int y = 0; y < h; ++y) std::memcpy(d.Row(y), rows + y * rowBytes, std::size_t(w) * 4);
    return d;
  }
  std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(pixels.data()); }
  std::uint8_t* Row(int y) { return Bytes() + std::size_t(y) * std::size_t(rowBytes); }
  std::uint8_t* Pixel(int x, int y) { return Row(y) + x * 4; }
  void Set(int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
    std::uint8_t* p = Pixel(x, y);
    p[0] = b, p[1] = g, p[2] = r, p[3] = a;
  }
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(rowBytes / 4) + std::size_t(x)]; }
  int width, height, rowBytes;
  std::vector<std::uint32_t> pixels;
};

constexpr std::uint32_t kRed = 0xFFFF0000;

// Counts pixels that contradict a red square over (left, top)-(right, bottom)
// on transparent black, ignoring a band of `edge` pixels around its outline.
inline int SquareMismatches(const Picture& d, double left, double top, double right, double bottom, double edge = 1.5) {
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
