// vxm sheet: one contact sheet of evenly spaced frames, each labelled with
// its number and time.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "vxm/Commands.h"
#include "vxm/Errors.h"
#include "vxm/FrameRenderer.h"
#include "vxm/LabelFont.h"
#include "vxm/PngFile.h"
#include "vxm/Progress.h"
#include "vxm/Session.h"

namespace vxm {
namespace {

constexpr int kGap = 6, kLabelScale = 2, kLabelGap = 4;

// "#12  0.500 s": the frame and the time it starts, in whole milliseconds.
std::string Label(const Session& s, std::int32_t frame) {
  const std::int64_t ms = s.Clip().TimeOfFrame(frame, 1000);
  char text[64];
  std::snprintf(text, sizeof text, "#%d  %lld.%03lld s", frame, static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return text;
}

}  // namespace

int RunSheet(const Invocation& in) {
  const SheetOptions& o = in.sheet;
  const Colour background = ParseColour(o.background.empty() ? "#282828" : o.background);
  const Size exact = o.size.size.empty() ? Size{} : ParseSize(o.size.size);
  Session s(in.modulePath, in.movie, in.cacheBudget);
  const auto& clip = s.Clip();
  const Size movie{clip.width, clip.height};
  const std::int32_t frames = s.FrameCount();
  const int count = std::min<int>(o.count, frames);
  const Size box = exact.width > 0 || o.size.width > 0 || o.size.height > 0
                       ? OutputSize(movie, exact, o.size.width, o.size.height)
                       : OutputSize(movie, Size{}, std::min(clip.width, 320), 0);
  const Size cell = FitInside(movie, box);
  const int columns = std::min(o.columns, count), rows = (count + columns - 1) / columns;
  const int labelHeight = LabelHeight(kLabelScale) + kLabelGap;
  const std::int64_t sheetW = std::int64_t(columns) * box.width + std::int64_t(columns + 1) * kGap;
  const std::int64_t sheetH = std::int64_t(rows) * (box.height + labelHeight) + std::int64_t(rows + 1) * kGap;
  if (sheetW > 65535 || sheetH > 65535) throw UsageError("the sheet would be larger than 65535 pixels a side");
  std::vector<std::uint8_t> sheet(std::size_t(sheetW) * std::size_t(sheetH) * 4);
  std::uint8_t paper[4];
  PremultipliedPixel(background, paper);
  for (std::size_t i = 0; i < sheet.size(); i += 4) std::copy(paper, paper + 4, &sheet[i]);
  const bool dark = background.alpha < 128 || background.red * 3 + background.green * 6 + background.blue < 1280;
  const Colour ink = dark ? Colour{230, 230, 230, 255} : Colour{20, 20, 20, 255};

  FrameRenderer renderer(s);
  Progress progress(count, o.quiet);
  for (int k = 0; k < count; ++k) {
    const std::int32_t frame = count > 1 ? std::int32_t((std::int64_t(k) * (frames - 1) + (count - 1) / 2) / (count - 1)) : 0;
    const FrameView view = renderer.Render(frame, cell);
    const std::int64_t boxX = kGap + std::int64_t(k % columns) * (box.width + kGap);
    const std::int64_t boxY = kGap + std::int64_t(k / columns) * (box.height + labelHeight + kGap);
    const std::int64_t x0 = boxX + (box.width - cell.width) / 2, y0 = boxY + (box.height - cell.height) / 2;
    for (std::int32_t y = 0; y < view.height; ++y) {
      const std::uint8_t* src = view.Row(y);
      std::uint8_t* dst = sheet.data() + (std::size_t(y0 + y) * std::size_t(sheetW) + std::size_t(x0)) * 4;
      for (std::int32_t x = 0; x < view.width; ++x, src += 4, dst += 4) Over(src, dst);
    }
    const std::string label = Label(s, frame);
    DrawLabel(sheet.data(), std::int32_t(sheetW), std::int32_t(sheetH),
              int(boxX + (box.width - LabelWidth(label, kLabelScale)) / 2), int(boxY + box.height + kLabelGap / 2),
              label, kLabelScale, ink);
    progress.Step(k + 1);
  }
  const FrameView whole{sheet.data(), std::int32_t(sheetW), std::int32_t(sheetH), std::ptrdiff_t(sheetW) * 4};
  const auto straight = StraightPixels(whole, ChannelOrder::kRgba, std::nullopt);
  WritePngFile(o.out, straight.data(), whole.width, whole.height, 4, kDefaultPngCompression);
  if (!o.quiet) std::printf("wrote %s: %d frames, %lld x %lld\n", o.out.c_str(), count, static_cast<long long>(sheetW),
                            static_cast<long long>(sheetH));
  return kExitDone;
}

}  // namespace vxm
