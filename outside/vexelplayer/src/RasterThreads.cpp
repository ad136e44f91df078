#include "RasterThreads.h"

#include <rlottie.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vexel {

void ConfigureRasterThreads() {
  unsigned count = std::thread::hardware_concurrency();
  if (count > 8) count = 8;
  if (const char* text = std::getenv("VEXEL_RASTER_THREADS")) {
    unsigned wanted = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, wanted);
    if (error == std::errc() && stop == end && stop != text && wanted <= kMaxRasterThreads) count = wanted;
  }
  rlottie::configureRasterThreads(count);
}

void StopRasterThreads() { rlottie::stopRasterThreads(); }

}  // namespace vexel
