#pragma once
// Which request a host sends the module for a frame of a given size: the one
// rule vxm and the MLT producer both follow, with what differs between them
// (where the frame cache serves, and whether there is one) as its parameter.
//
// By time (selector 47) the frame comes through the host's frame cache, drawn
// at the movie's size and scaled by the module. By position into a buffer
// (selector 5) it is drawn at the movie's size into the host's own memory. At
// any other size it is drawn through a scale transform (selector 5 with a
// matrix), so that the engine draws at the size asked for and edges stay
// sharp; that path delivers its rows bottom-up.
#include <cstdint>

#include "host/ImporterHost.h"

namespace host {

enum class RenderPath { kByTime, kIntoBuffer, kTransformed };

struct RenderRule {
  // Whether the host keeps a frame cache worth asking through (vxm always
  // does; the MLT producer only with a budget that keeps frames).
  bool throughCache = true;
  // Whether the cache serves sizes below the movie's too (the module scales
  // its frame down), or only the movie's own size.
  bool cacheBelowMovieSize = true;
};

// The request for a `width` x `height` frame of `clip`.
RenderPath ChooseRenderPath(const ClipInfo& clip, std::int32_t width, std::int32_t height, RenderRule rule);

// The transform that draws the whole stage of `clip` at `width` x `height`.
struct StageScale {
  StageScale(const ClipInfo& clip, std::int32_t width, std::int32_t height);
  float matrix[3][3];
  std::int32_t rect[4];  // left, top, right, bottom of the destination
};

}  // namespace host
