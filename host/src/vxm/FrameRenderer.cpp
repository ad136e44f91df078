/*
 * Gets one frame from the module by one of three calls and returns a view of its pixels, without
 * copying unless the frame must be fitted into a box of another shape. The view points into the
 * host's frame handle, `buffer` or `canvas`, which later calls release or overwrite, so a caller
 * must be done with one frame before asking for the next. Each of the three calls first releases
 * the handle held from before.
 */
#include "vxm/FrameRenderer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/RenderPath.h"
#include "vxm/Errors.h"

namespace vxm {

FrameView FrameRenderer::Render(std::int32_t frame, Size size) {
  // vxm keeps a frame cache and lets the module scale its frame down; larger
  // sizes are drawn at their size.
  const host::RenderRule rule{true, true};
  if (host::ChooseRenderPath(session.Clip(), size.width, size.height, rule) == host::RenderPath::kByTime) {
    return ByTime(frame, size);
  }
  const host::StageScale scale(session.Clip(), size.width, size.height);
  return Transformed(frame, scale.matrix, scale.rect);
}

// The frame is drawn at its fitted size and then copied, centred, into a transparent canvas of the
// box's size; when both sizes agree the drawn view is returned as it is.
FrameView FrameRenderer::Fitted(std::int32_t frame, Size box, Fit fit, bool intoBuffer) {
  const Size movie{session.Clip().width, session.Clip().height};
  const Size content = fit == Fit::kStretch   ? box
                       : fit == Fit::kContain ? FitInside(movie, box)
                                              : Covering(movie, box);
  if (content.width == box.width && content.height == box.height) {
    return intoBuffer ? IntoBuffer(frame, box) : Render(frame, box);
  }
  // A covering frame can be far larger than the box, so its size is checked before anything is
  // allocated for it.
  CheckPixelBudget(content.width, content.height, "the frame, covering " + std::to_string(box.width) + "x" +
                                                      std::to_string(box.height) + ",");
  const FrameView drawn = intoBuffer ? IntoBuffer(frame, content) : Render(frame, content);
  // Centred: a contained frame leaves bars, a covering one is cut at both sides.
  const std::int32_t dx = (box.width - content.width) / 2, dy = (box.height - content.height) / 2;
  const std::size_t rowBytes = std::size_t(box.width) * 4;
  // A buffer of its own, since `drawn` may point into `buffer`. Filling it with zeros also clears
  // what an earlier frame left and makes the bars transparent.
  canvas.assign(rowBytes * std::size_t(box.height), 0);
  const std::int32_t x0 = std::max(dx, 0), x1 = std::min(box.width, dx + content.width);
  for (std::int32_t y = std::max(dy, 0); y < std::min(box.height, dy + content.height); ++y) {
    std::memcpy(canvas.data() + std::size_t(y) * rowBytes + std::size_t(x0) * 4, drawn.Row(y - dy) + std::size_t(x0 - dx) * 4,
                std::size_t(x1 - x0) * 4);
  }
  return FrameView{canvas.data(), box.width, box.height, std::ptrdiff_t(rowBytes)};
}

FrameView FrameRenderer::ByTime(std::int32_t frame, Size size) {
  ReleaseFrame();
  Expect(session.file.RenderByTime(session.TimeOf(frame), size.width, size.height, tpix), 0,
         "render frame " + std::to_string(frame));
  // The pixels stay in the host's handle, so the size and row length are read from there, and the
  // view lasts until ReleaseFrame.
  host::TPix* t = host::HostSuites::Of(tpix);
  return FrameView{t->Pixels(), t->width, t->height, t->rowBytes};
}

FrameView FrameRenderer::IntoBuffer(std::int32_t frame, Size size) {
  ReleaseFrame();
  // Positions are counted in the movie's units: at 100 units per frame, frame 10 is asked for at
  // 1000. A movie without a positive count is taken as 1 unit per frame.
  const std::int32_t unitsPerFrame = session.Clip().unitsPerFrame > 0 ? session.Clip().unitsPerFrame : 1;
  const std::ptrdiff_t rowBytes = std::ptrdiff_t(size.width) * 4;
  buffer.assign(std::size_t(rowBytes) * std::size_t(size.height), 0);
  Expect(session.file.RenderIntoBuffer(frame * unitsPerFrame, unitsPerFrame, buffer.data(), std::int32_t(rowBytes),
                                       size.width, size.height),
         0, "render frame " + std::to_string(frame) + " into a buffer");
  return FrameView{buffer.data(), size.width, size.height, rowBytes};
}

FrameView FrameRenderer::Transformed(std::int32_t frame, const float (&transform)[3][3],
                                     const std::int32_t (&rect)[4]) {
  ReleaseFrame();
  // Subtracted in 64 bits, so that far-apart corners cannot overflow before the range check.
  const std::int64_t w = std::int64_t(rect[2]) - rect[0], h = std::int64_t(rect[3]) - rect[1];
  if (w <= 0 || h <= 0 || w > 65535 || h > 65535) {
    throw UsageError("--rect wants a width and height from 1 to 65535");
  }
  CheckPixelBudget(w, h, "--rect");
  const std::int32_t unitsPerFrame = session.Clip().unitsPerFrame > 0 ? session.Clip().unitsPerFrame : 1;
  const std::ptrdiff_t rowBytes = std::ptrdiff_t(w) * 4;
  buffer.assign(std::size_t(rowBytes) * std::size_t(h), 0);
  Expect(session.file.RenderIntoBufferTransformed(frame * unitsPerFrame, unitsPerFrame, buffer.data(),
                                                  std::int32_t(rowBytes), transform, rect),
         0, "render frame " + std::to_string(frame) + " through the transform");
  // This path delivers its rows bottom-up.
  return FrameView{buffer.data() + std::size_t(h - 1) * std::size_t(rowBytes), std::int32_t(w), std::int32_t(h),
                   -rowBytes};
}

// Clearing the handle makes a second call harmless, as when the destructor follows an earlier
// release.
void FrameRenderer::ReleaseFrame() {
  if (tpix) session.suites.Release(tpix);
  tpix = nullptr;
}

}  // namespace vxm
