// The animated WebP sink's encoder keeps canvases of the frame's size: a sink
// gives them back when it goes, and when memory runs out for them, the
// encoder cannot start and the sink says so.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "vxm/Errors.h"
#include "vxm/FrameSink.h"

namespace {

// The address space this process maps now.
rlim_t MappedBytes() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * rlim_t(sysconf(_SC_PAGESIZE));
}

TEST(WebpSink, AnEncoderWithoutMemoryToStartSaysSo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator ends the process when memory runs out";
#endif
  const int side = 1024;  // each of the encoder's canvases takes 4 MiB
  const std::vector<std::uint8_t> pixels(std::size_t(side) * side * 4, 0);
  const vxm::FrameView view{pixels.data(), side, side, side * 4};
  vxm::SinkSettings settings;
  settings.target = vxm::ParseOutputTarget(testing::TempDir() + "webp_sink_no_memory.webp");
  settings.clip.unitsPerSecond = 2400;
  settings.clip.unitsPerFrame = 100;
  const auto sink = vxm::MakeWebpSink(settings);
  auto encoded = sink->Encode(view, vxm::FrameSlot{});  // the frame's straight pixels, before the ceiling
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for small allocations, not for a canvas.
    const rlim_t ceiling = MappedBytes() + (rlim_t(2) << 20);
    const rlimit limit{ceiling, ceiling};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    try {
      sink->Commit(encoded, vxm::FrameSlot{});
      _exit(3);  // it started after all
    } catch (const vxm::Failed& e) {
      _exit(std::string(e.what()) == "cannot start the WebP encoder: out of memory" ? 0 : 4);
    } catch (...) {
      _exit(5);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the sink ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no ceiling, 3: the encoder started, 4: another failure, 5: not reported";
}

// The bytes malloc has handed out and not had back, in its heap and mapped.
std::size_t BytesInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

TEST(WebpSink, GivesBackTheEncodersMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator keeps its own accounts (and finds leaks itself)";
#endif
  const int side = 512;  // each canvas of the encoder takes 1 MiB
  const std::vector<std::uint8_t> pixels(std::size_t(side) * side * 4, 0);
  const vxm::FrameView view{pixels.data(), side, side, side * 4};
  vxm::SinkSettings settings;
  settings.target = vxm::ParseOutputTarget(testing::TempDir() + "webp_sink_memory.webp");
  settings.clip.unitsPerSecond = 2400;
  settings.clip.unitsPerFrame = 100;
  auto cycle = [&] {
    const auto sink = vxm::MakeWebpSink(settings);
    auto encoded = sink->Encode(view, vxm::FrameSlot{});
    sink->Commit(encoded, vxm::FrameSlot{});
  };
  cycle();  // whatever the library keeps for good
  const std::size_t before = BytesInUse();
  for (int k = 0; k < 4; ++k) cycle();
  EXPECT_LT(BytesInUse(), before + (std::size_t(1) << 20));
}

}  // namespace
