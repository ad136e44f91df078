#pragma once
// The threads rlottie rasterises a frame's paths on: sized when the engine is
// initialized, stopped when it shuts down, so that none outlives the engine's
// library.

namespace vexel {

// VEXEL_RASTER_THREADS, a whole number from 0 (rasterise on the engine's
// thread) to kMaxRasterThreads, sets how many; otherwise the processors this
// process may use, at most 8 (none where it has one).
constexpr unsigned kMaxRasterThreads = 64;
void ConfigureRasterThreads();
void StopRasterThreads();

}  // namespace vexel
