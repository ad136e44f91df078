// Feeds arbitrary bytes to the movie parser: it must answer, never crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "DrawCost.h"
#include "Movie.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vexel::Movie movie;
  const vexel::LoadResult result = vexel::ParseMovie(std::string(reinterpret_cast<const char*>(data), size), movie);
  if (result.error == vexel::LoadError::kNone) {
    // A movie that loads must be one the engine can draw, in bounded time.
    if (movie.width < 1 || movie.width > vexel::kMaxStageSize || movie.frameCount < 0) __builtin_trap();
    if (std::int64_t(movie.width) * movie.height > vexel::kMaxStagePixels) __builtin_trap();
    if (!(vexel::DrawCost(movie) <= vexel::kMaxDrawCost)) __builtin_trap();
    for (const auto& shape : movie.shapes) {
      if (shape.keyframes.empty() || !std::isfinite(shape.reach)) __builtin_trap();
      const vexel::Keyframe k = shape.At(movie.frameCount / 2);
      if (!(std::fabs(k.x) <= vexel::kMaxCoordinate && std::fabs(k.scale) <= vexel::kMaxScale)) __builtin_trap();
    }
  }
  return 0;
}
