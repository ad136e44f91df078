// Feeds arbitrary bytes to the movie parser: it must answer, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Movie.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vexel::Movie movie;
  const vexel::LoadResult result = vexel::ParseMovie(std::string(reinterpret_cast<const char*>(data), size), movie);
  if (result.error == vexel::LoadError::kNone) {
    // A movie that loads must be one the engine can draw.
    if (movie.width < 1 || movie.width > vexel::kMaxStageSize || movie.frameCount < 0) __builtin_trap();
    for (const auto& shape : movie.shapes) {
      if (shape.keyframes.empty()) __builtin_trap();
      (void)shape.At(movie.frameCount / 2);
    }
  }
  return 0;
}
