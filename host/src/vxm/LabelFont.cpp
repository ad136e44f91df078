/*
 * Draws short labels from a fixed table of 3 by 5 dot glyphs, each dot becoming a square of scale
 * by scale pixels. LabelWidth and DrawLabel use the same advance of glyph plus gap, so a caller
 * can measure a text and then place it.
 */
#include "vxm/LabelFont.h"

#include "vxm/Pixels.h"

namespace vxm {
namespace {

// Five rows of three dots each, the high bit of each row the left dot.
struct Glyph {
  char character;
  std::uint8_t rows[kGlyphHeight];
};
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}},
    {'s', {3, 4, 2, 1, 6}}, {'#', {5, 7, 5, 7, 5}}, {' ', {0, 0, 0, 0, 0}},
};

// A linear search is enough for so small a table; null means that the font lacks the character.
const Glyph* Find(char c) {
  for (const Glyph& g : kGlyphs) {
    if (g.character == c) return &g;
  }
  return nullptr;
}

}  // namespace

int LabelWidth(const std::string& text, int scale) {
  if (text.empty()) return 0;
  // The last character has no gap after it: five characters at scale 2 take 5 * 4 * 2 - 2 = 38
  // pixels.
  return int(text.size()) * (kGlyphWidth + kGlyphGap) * scale - kGlyphGap * scale;
}

void DrawLabel(std::uint8_t* pixels, std::int32_t width, std::int32_t height, int x, int y, const std::string& text,
               int scale, const Colour& colour) {
  std::uint8_t ink[4];
  PremultipliedPixel(colour, ink);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* glyph = Find(text[i]);
    if (!glyph) continue;
    // The position comes from the index, so a character skipped above still leaves its blank cell.
    const int left = x + int(i) * (kGlyphWidth + kGlyphGap) * scale;
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int dot = 0; dot < kGlyphWidth; ++dot) {
        // The mask 4 >> dot walks from the left bit to the right one: a row value of 6 inks dots 0
        // and 1.
        if (!(glyph->rows[row] & (4 >> dot))) continue;
        for (int py = y + row * scale; py < y + (row + 1) * scale; ++py) {
          for (int px = left + dot * scale; px < left + (dot + 1) * scale; ++px) {
            // Clipping must come before the address below is formed, as negative coordinates would
            // wrap in the unsigned arithmetic.
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            Over(ink, pixels + (std::size_t(py) * std::size_t(width) + std::size_t(px)) * 4);
          }
        }
      }
    }
  }
}

}  // namespace vxm
