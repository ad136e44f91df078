/*
 * Picks how a frame of a given size is rendered, and builds the matrix and rectangle that scale a
 * clip to that size.
 */
#include "host/RenderPath.h"

#include <algorithm>

namespace host {

RenderPath ChooseRenderPath(const ClipInfo& clip, std::int32_t width, std::int32_t height, RenderRule rule) {
  const bool movieSize = width == clip.width && height == clip.height;
  const bool withinMovie = width <= clip.width && height <= clip.height;
  // For a 1920x1080 clip and a 960x540 frame, the cache is used only with cacheBelowMovieSize;
  // otherwise the transformed path scales by 0.5.
  if (rule.throughCache && (movieSize || (rule.cacheBelowMovieSize && withinMovie))) return RenderPath::kByTime;
  return movieSize ? RenderPath::kIntoBuffer : RenderPath::kTransformed;
}

StageScale::StageScale(const ClipInfo& clip, std::int32_t width, std::int32_t height)
    : matrix{{float(width) / float(std::max(clip.width, 1)), 0, 0},
             {0, float(height) / float(std::max(clip.height, 1)), 0},
             {0, 0, 1}},
      rect{0, 0, width, height} {}

}  // namespace host
