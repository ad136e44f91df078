// Feeds arbitrary bytes to the movie loader, VXM or Lottie: it must answer,
// never crash, and a movie it accepts must be one the engine can draw: a
// Lottie document must render.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <rlottie.h>

#include "DrawCost.h"
#include "LottieMovie.h"
#include "Movie.h"

namespace {

// A movie that loads must be one the engine can draw, in bounded time.
void CheckDrawable(const vexel::Movie& movie) {
  if (movie.width < 1 || movie.width > vexel::kMaxStageSize || movie.frameCount < 0) __builtin_trap();
  if (std::int64_t(movie.width) * movie.height > (movie.lottie ? vexel::kMaxLottieStagePixels : vexel::kMaxStagePixels)) {
    __builtin_trap();
  }
  if (!(vexel::DrawCost(movie) <= vexel::kMaxDrawCost)) __builtin_trap();
  for (const auto& shape : movie.shapes) {
    if (shape.keyframes.empty() || !std::isfinite(shape.reach)) __builtin_trap();
    const vexel::Keyframe k = shape.At(movie.frameCount / 2);
    if (!(std::fabs(k.x) <= vexel::kMaxCoordinate && std::fabs(k.scale) <= vexel::kMaxScale)) __builtin_trap();
  }
}

// rlottie's faults show when it draws: the first, a middle and the last frame.
void RenderLottie(const vexel::Movie& movie) {
  if (movie.frameCount < 1) __builtin_trap();
  std::vector<std::uint32_t> pixels(48 * 32);
  rlottie::Surface surface(pixels.data(), 48, 32, 48 * 4);
  for (std::int32_t frame : {0, movie.frameCount / 2, movie.frameCount - 1}) {
    movie.lottie->animation->renderSync(std::size_t(frame), surface, false);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vexel::Movie movie;
  const vexel::LoadResult result =
      vexel::LoadMovieText(std::string(reinterpret_cast<const char*>(data), size), movie);
  if (result.error == vexel::LoadError::kNone) {
    CheckDrawable(movie);
    if (movie.lottie) RenderLottie(movie);
  }
  return 0;
}
