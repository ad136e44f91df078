/*
 * Settles how many threads rlottie rasterises on, from the environment variable or else the
 * processor count, and passes the start and stop on to rlottie.
 */
#include "RasterThreads.h"

#include <rlottie.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vexel {
namespace {

// The processors this process may use, at most 8; none where there is one.
unsigned DefaultCount() {
  // May be 0 where the count is unknown, which ends as no threads.
  unsigned count = std::thread::hardware_concurrency();
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) count = unsigned(CPU_COUNT(&set));
#endif
  if (count <= 1) return 0;
  return count < 8 ? count : 8;
}

}  // namespace

void ConfigureRasterThreads() {
  unsigned count = DefaultCount();
  if (const char* text = std::getenv("VEXEL_RASTER_THREADS")) {
    unsigned wanted = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, wanted);
    // Text such as "12x", "-1" or "65" fails here and leaves the default.
    if (error == std::errc() && stop == end && stop != text && wanted <= kMaxRasterThreads) count = wanted;
  }
  rlottie::configureRasterThreads(count);
}

void StopRasterThreads() { rlottie::stopRasterThreads(); }

}  // namespace vexel
