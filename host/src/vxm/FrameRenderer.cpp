#include "vxm/FrameRenderer.h"

#include <string>

#include "vxm/Errors.h"

namespace vxm {

FrameView FrameRenderer::Render(std::int32_t frame, Size size) {
  const auto& clip = session.Clip();
  if (size.width <= clip.width && size.height <= clip.height) return ByTime(frame, size);
  const float scale[3][3] = {{float(size.width) / float(clip.width), 0, 0},
                             {0, float(size.height) / float(clip.height), 0},
                             {0, 0, 1}};
  const std::int32_t rect[4] = {0, 0, size.width, size.height};
  return Transformed(frame, scale, rect);
}

FrameView FrameRenderer::ByTime(std::int32_t frame, Size size) {
  ReleaseFrame();
  Expect(session.file.RenderByTime(session.TimeOf(frame), size.width, size.height, tpix), 0,
         "render frame " + std::to_string(frame));
  host::TPix* t = host::HostSuites::Of(tpix);
  return FrameView{t->Pixels(), t->width, t->height, t->rowBytes};
}

FrameView FrameRenderer::IntoBuffer(std::int32_t frame, Size size) {
  ReleaseFrame();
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
  const std::int64_t w = std::int64_t(rect[2]) - rect[0], h = std::int64_t(rect[3]) - rect[1];
  if (w <= 0 || h <= 0 || w > 65535 || h > 65535) {
    throw UsageError("--rect wants a width and height from 1 to 65535");
  }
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

void FrameRenderer::ReleaseFrame() {
  if (tpix) session.suites.Release(tpix);
  tpix = nullptr;
}

}  // namespace vxm
