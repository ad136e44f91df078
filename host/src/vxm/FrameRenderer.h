#pragma once
// Asks the module for one frame the way a host would and holds it until the
// next: through the frame cache by time, or into a host buffer by position,
// plainly or through a transform.
#include <cstdint>
#include <vector>

#include "vxm/Pixels.h"
#include "vxm/Session.h"
#include "vxm/Values.h"

namespace vxm {

class FrameRenderer {
 public:
  explicit FrameRenderer(Session& session) : session(session) {}
  ~FrameRenderer() { ReleaseFrame(); }
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // `frame` at `size`. Up to the movie's size it comes through the frame
  // cache; larger, through a scale transform, so that the engine draws at
  // the size asked for and edges stay sharp.
  FrameView Render(std::int32_t frame, Size size);
  // `frame` filling `box` as `fit` asks, through Render or, with
  // `intoBuffer`, IntoBuffer; bars a contained frame leaves are transparent.
  FrameView Fitted(std::int32_t frame, Size box, Fit fit, bool intoBuffer);
  // Selector 47: by time, into a host frame buffer from the cache.
  FrameView ByTime(std::int32_t frame, Size size);
  // Selector 5, plain: by position into a host buffer of `size`.
  FrameView IntoBuffer(std::int32_t frame, Size size);
  // Selector 5 through `transform` into `rect` (left, top, right, bottom).
  FrameView Transformed(std::int32_t frame, const float (&transform)[3][3], const std::int32_t (&rect)[4]);

 private:
  void ReleaseFrame();

  Session& session;
  TPixHandle tpix = nullptr;
  std::vector<std::uint8_t> buffer, canvas;
};

}  // namespace vxm
