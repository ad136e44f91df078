#pragma once
// A tiny built-in bitmap font for the labels of a contact sheet: digits, '#',
// '.', ':', 's' and space, so that labels need no font on the machine.
#include <cstdint>
#include <string>

#include "vxm/Values.h"

namespace vxm {

inline constexpr int kGlyphWidth = 3, kGlyphHeight = 5, kGlyphGap = 1;

// The label's size in pixels at `scale` pixels a font dot.
int LabelWidth(const std::string& text, int scale);
inline int LabelHeight(int scale) { return kGlyphHeight * scale; }

// Draws `text` with its top-left corner at (x, y) into premultiplied BGRA
// pixels, clipped to the picture; characters the font lacks are left blank.
void DrawLabel(std::uint8_t* pixels, std::int32_t width, std::int32_t height, int x, int y, const std::string& text,
               int scale, const Colour& colour);

}  // namespace vxm
