#pragma once
// Restarts the engine with VEXEL_RASTER_THREADS set (or unset) for a test's
// scope, and counts this process's threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/VexelPlayer.h"

namespace engine_test {

class RasterThreads {
 public:
  // `count` nullptr: unset.
  explicit RasterThreads(const char* count) { Restart(count); }
  ~RasterThreads() { Restart(nullptr); }
  RasterThreads(const RasterThreads&) = delete;
  RasterThreads& operator=(const RasterThreads&) = delete;

  static void Restart(const char* count) {
    VPW_Shutdown();
#if defined(_WIN32)
    _putenv_s("VEXEL_RASTER_THREADS", count ? count : "");
#else
    if (count) {
      setenv("VEXEL_RASTER_THREADS", count, 1);
    } else {
      unsetenv("VEXEL_RASTER_THREADS");
    }
#endif
    EXPECT_EQ(VPW_Initialize(), 0);
  }
};

// This process's threads, or -1 where the system does not list them.
inline int ThreadsOfThisProcess() {
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/self/task", error);
  if (error) return -1;
  return int(std::distance(tasks, std::filesystem::directory_iterator()));
}

}  // namespace engine_test
