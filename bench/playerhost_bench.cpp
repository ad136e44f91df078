// A 1920 x 1080 render of the large sample through MarshalRender against the
// same steps (go to, clear, draw, convert) called directly on one thread.
#include <vector>

#include "BenchRatios.h"
#include "executor/MarshalledCalls.h"
#include "executor/SingleThreadExecutor.h"
#include "platform/PixelMill.h"
#include "playerhost/KinetraHostApp.h"

namespace {

using namespace ImporterVexel;

constexpr int kWidth = 1920, kHeight = 1080, kFrames = 60;
const char* kMovie = VXM_SAMPLES "/large.vxm";

// Exposes the protected state the direct steps need.
class DirectHost : public KinetraHostApp {
 public:
  // Needs an opened movie, and a dest of at least kHeight rows of destRowBytes. The frame is
  // chosen and the bitmap cleared before the draw, so nothing of the previous frame remains under
  // it.
  void Steps(int frame, std::uint8_t* dest, int destRowBytes) {
    VPW_GotoFrame(&player, frame);
    PM_FillWithTransparentBlack(pixels, bitmap.rowBytes, bitmap.width, height, 4);
    // Height comes before width here, the reverse of the PM_ calls around it.
    VPW_DrawScreen(&player, 0, 0, height, width);
    PM_ScaleConvert(pixels, bitmap.rowBytes, bitmap.width, height, 8, 0, dest, destRowBytes, kWidth, kHeight, 4, 0, 4);
  }
};

void BM_DirectSteps(benchmark::State& state) {
  VPW_Initialize();
  DirectHost host;
  std::int32_t w, h, third = 0, fourth = 0;
  host.OpenMovie(0, kMovie, w, h, third, fourth);
  std::vector<std::uint8_t> dest(std::size_t(kWidth) * 4 * kHeight);
  int frame = 0;
  // Starts at frame 1 and wraps to 0 on the 60th pass, the same sequence as the marshalled loop.
  for (auto _ : state) host.Steps(++frame % kFrames, dest.data(), kWidth * 4);
  host.DestroyPlayer();
  VPW_Shutdown();
}

void BM_MarshalRender(benchmark::State& state) {
  VPW_Initialize();
  // Installed before the movie is opened, so that opening, rendering and destroying all run with
  // this executor in place.
  ExchangeExecutor(new SingleThreadExecutor);
  KinetraHostApp host;
  std::int32_t w, h, third = 0, fourth = 0;
  MarshalOpenMovie(&host, 0, kMovie, w, h, third, fourth);
  std::vector<std::uint8_t> dest(std::size_t(kWidth) * 4 * kHeight);
  int frame = 0;
  for (auto _ : state) MarshalRender(&host, ++frame % kFrames, dest.data(), kWidth * 4, kWidth, kHeight, false);
  MarshalDestroyPlayer(&host);
  VPW_Shutdown();
  // Exchanging in null hands back the executor created above, which this function then deletes;
  // the player must already be destroyed through it.
  delete ExchangeExecutor(nullptr);
}

#define VXM_REPEAT ->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_DirectSteps) VXM_REPEAT;
BENCHMARK(BM_MarshalRender) VXM_REPEAT;

}  // namespace

// The limit of 1.02 leaves marshalling two percent: 10.2 ms against 10 ms of direct steps.
int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"MarshalRender 1080p / direct steps on one thread", "BM_MarshalRender", "BM_DirectSteps", 1.02}});
}
