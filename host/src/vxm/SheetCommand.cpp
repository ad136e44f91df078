// vxm sheet: one contact sheet of evenly spaced frames, each labelled with
// its number and time.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vxm/CommandOptions.h"
#include "vxm/Errors.h"
#include "vxm/FrameRenderer.h"
#include "vxm/FrameSink.h"
#include "vxm/LabelFont.h"
#include "vxm/PngFile.h"
#include "vxm/Progress.h"
#include "vxm/Session.h"

namespace vxm {
namespace {

struct SheetOptions {
  std::string movie;
  int count = 12, columns = 4;
  SizeOptions size;  // of a cell
  std::string out = "sheet.png";
  std::optional<Colour> background;
  host::CacheBudget cacheBudget;
};

// Pixels, except kLabelScale, which is the factor the label font is drawn at.
constexpr int kGap = 6, kLabelScale = 2, kLabelGap = 4, kChecker = 8;

// "#12  00:00:00:12": the frame and its timecode, hours, minutes, seconds and
// frames at the movie's rate rounded to a whole number (no drop frames).
std::string Label(const host::ClipInfo& clip, std::int32_t frame) {
  const double rate = clip.FrameRate();
  // Rounding makes 23.976 count as 24, so frame 100 reads 00:00:04:04. The lower bound of 1 keeps
  // a rate near zero from causing a division by zero.
  const std::int64_t perSecond = std::max<std::int64_t>(1, std::int64_t(rate + 0.5));
  const std::int64_t seconds = frame / perSecond;
  char text[64];
  std::snprintf(text, sizeof text, "#%d  %02lld:%02lld:%02lld:%02lld", frame, static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                static_cast<long long>(frame % perSecond));
  return text;
}

// Nothing is clipped here: the caller must keep the rectangle inside the sheet.
void Fill(std::vector<std::uint8_t>& sheet, std::int64_t sheetW, std::int64_t x0, std::int64_t y0, std::int64_t w,
          std::int64_t h, const std::uint8_t (&pixel)[4]) {
  for (std::int64_t y = y0; y < y0 + h; ++y) {
    for (std::int64_t x = x0; x < x0 + w; ++x) std::copy(pixel, pixel + 4, &sheet[std::size_t((y * sheetW + x) * 4)]);
  }
}

int RunSheet(const Globals& globals, const SheetOptions& o) {
  const Colour background = o.background.value_or(Colour{0x28, 0x28, 0x28, 255});
  Session s(globals.Module(), o.movie, o.cacheBudget);
  const auto& clip = s.Clip();
  const Size movie{clip.width, clip.height};
  const std::int32_t frames = s.FrameCount();
  // A movie shorter than --count gives one cell per frame, not repeats.
  const int count = std::min<int>(o.count, frames);
  // The cell's box: the size asked for, else 320 wide with the movie's aspect ratio.
  const Size box = o.size.Given() ? o.size.For(movie) : OutputSize(movie, Size{}, 320, 0);
  // The box sets the grid and the cell is the movie's shape inside it, centred later; both are
  // equal when the box has the movie's aspect ratio.
  const Size cell = FitInside(movie, box);
  // Never more columns than cells, and rows rounded up: 12 frames in 5 columns take (12 + 4) / 5 =
  // 3 rows.
  const int columns = std::min(o.columns, count), rows = (count + columns - 1) / columns;
  const int labelHeight = LabelHeight(kLabelScale) + kLabelGap;
  // There is a gap before each column and one after the last: 4 columns of 320 make 4 * 320 + 5 *
  // 6 = 1310 pixels.
  const std::int64_t sheetW = std::int64_t(columns) * box.width + std::int64_t(columns + 1) * kGap;
  const std::int64_t sheetH = std::int64_t(rows) * (box.height + labelHeight) + std::int64_t(rows + 1) * kGap;
  // Checked before the sheet is allocated, in 64 bits, since large counts and cells multiply
  // quickly.
  CheckPixelBudget(sheetW, sheetH, "the sheet");
  if (sheetW > 65535 || sheetH > 65535) throw UsageError("the sheet would be larger than 65535 pixels a side");
  std::vector<std::uint8_t> sheet(std::size_t(sheetW) * std::size_t(sheetH) * 4);
  std::uint8_t paper[4];
  // The sheet holds premultiplied pixels throughout; StraightPixels converts them once, just
  // before the file is written.
  PremultipliedPixel(background, paper);
  for (std::size_t i = 0; i < sheet.size(); i += 4) std::copy(paper, paper + 4, &sheet[i]);
  // Brightness is weighted 3:6:1, with 2550 for white, so about half is the limit. The default
  // grey of 40 gives 400 and gets light ink, as does a mostly transparent background.
  const bool dark = background.alpha < 128 || background.red * 3 + background.green * 6 + background.blue < 1280;
  const Colour ink = dark ? Colour{230, 230, 230, 255} : Colour{20, 20, 20, 255};

  FrameRenderer renderer(s);
  Progress progress(count, globals.quiet);
  for (int k = 0; k < count; ++k) {
    // Spreads the cells from the first frame to the last, rounding to the nearest: 12 cells over
    // 100 frames give (99 + 5) / 11 = 9 for k = 1 and 99 for k = 11. A single cell shows frame 0,
    // which also avoids dividing by zero.
    const std::int32_t frame = count > 1 ? std::int32_t((std::int64_t(k) * (frames - 1) + (count - 1) / 2) / (count - 1)) : 0;
    const FrameView view = renderer.Render(frame, cell);
    const std::int64_t boxX = kGap + std::int64_t(k % columns) * (box.width + kGap);
    const std::int64_t boxY = kGap + std::int64_t(k / columns) * (box.height + labelHeight + kGap);
    const std::int64_t x0 = boxX + (box.width - cell.width) / 2, y0 = boxY + (box.height - cell.height) / 2;
    // A thin border round the cell, a checkerboard under what the frame leaves transparent.
    std::uint8_t edge[4], light[4], darkSquare[4];
    PremultipliedPixel(Colour{128, 128, 128, 255}, edge);
    PremultipliedPixel(Colour{204, 204, 204, 255}, light);
    PremultipliedPixel(Colour{153, 153, 153, 255}, darkSquare);
    // The border is a filled rectangle one pixel larger on each side; the checkerboard then covers
    // all but its rim. It needs kGap to be at least 1 to stay on the sheet.
    Fill(sheet, sheetW, x0 - 1, y0 - 1, view.width + 2, view.height + 2, edge);
    for (std::int32_t y = 0; y < view.height; y += kChecker) {
      for (std::int32_t x = 0; x < view.width; x += kChecker) {
        // Squares are trimmed at the right and bottom edges: a view 20 wide gets columns of 8, 8
        // and 4.
        Fill(sheet, sheetW, x0 + x, y0 + y, std::min(kChecker, view.width - x), std::min(kChecker, view.height - y),
             ((x + y) / kChecker) % 2 == 0 ? light : darkSquare);
      }
    }
    for (std::int32_t y = 0; y < view.height; ++y) {
      const std::uint8_t* src = view.Row(y);
      std::uint8_t* dst = sheet.data() + (std::size_t(y0 + y) * std::size_t(sheetW) + std::size_t(x0)) * 4;
      for (std::int32_t x = 0; x < view.width; ++x, src += 4, dst += 4) Over(src, dst);
    }
    const std::string label = Label(clip, frame);
    // Smaller where the cell is narrower than the label.
    const int scale = LabelWidth(label, kLabelScale) <= box.width ? kLabelScale : 1;
    DrawLabel(sheet.data(), std::int32_t(sheetW), std::int32_t(sheetH),
              int(boxX + (box.width - LabelWidth(label, scale)) / 2), int(boxY + box.height + kLabelGap / 2), label,
              scale, ink);
    progress.Step(k + 1);
  }
  const FrameView whole{sheet.data(), std::int32_t(sheetW), std::int32_t(sheetH), std::ptrdiff_t(sheetW) * 4};
  const auto straight = StraightPixels(whole, ChannelOrder::kRgba, std::nullopt);
  WritePngFile(o.out, straight.data(), whole.width, whole.height, 4, kDefaultPngCompression);
  if (!globals.quiet) std::printf("wrote %s: %s, %lld x %lld\n", o.out.c_str(), Count(std::size_t(count), "frame").c_str(),
                            static_cast<long long>(sheetW), static_cast<long long>(sheetH));
  return kExitDone;
}

}  // namespace

void AddSheetCommand(CLI::App& vxm, Globals& globals) {
  // Shared with the callback, which runs after this function has returned.
  auto options = std::make_shared<SheetOptions>();
  SheetOptions& o = *options;
  CLI::App* sheet = AddCommand(vxm, "sheet", "one PNG contact sheet of evenly spaced frames, labelled",
                               [&globals, options] { return RunSheet(globals, *options); });
  AddMovie(*sheet, o.movie);
  // At least 1 here and for --columns, so RunSheet never divides by zero columns.
  sheet->add_option("--count", o.count, "frames on the sheet (default: 12)")->check(CLI::Range(1, 10000));
  sheet->add_option("--columns", o.columns, "cells in a row (default: 4)")->check(CLI::Range(1, 1000));
  // Each frame is fitted into the cell keeping its aspect ratio.
  AddSize(*sheet, o.size, "cell size (default: 320 wide, the height keeping the aspect ratio)");
  AddCacheBudget(*sheet, o.cacheBudget);
  sheet->add_option("-o,--out", o.out, "the PNG file (default: sheet.png)");
  AddBackground(*sheet, o.background, "the sheet's colour (default: #282828)");
  AddQuiet(*sheet, globals);
}

}  // namespace vxm
