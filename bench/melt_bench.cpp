// A 1080p movie's frames through melt and the vxm producer into a null
// consumer, against the host library rendering the same frames by time to raw
// straight-alpha RGBA output (what the vxm command's raw output does), per frame.
//
// A melt run also pays for MLT's start (loading every module of the
// repository): the per-frame figure is the difference between a run of three
// copies of the clip and a run of one, over the 120 frames between them. The
// whole run, start included, is reported beside it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "host/ImporterHost.h"
#include "host/StraightAlpha.h"

namespace {

const std::string kMovie = VXM_SAMPLES "/large.vxm";  // 1920 x 1080, 60 frames at 30 per second
constexpr int kWidth = 1920, kHeight = 1080, kFrames = 60;

void BM_HostLibraryRaw(benchmark::State& state) {
  host::HostSuites suites(std::size_t(64) << 20);
  host::ImporterHost module(VXM_MODULE_PATH, suites);
  module.Initialize();
  host::HostFile file(module, kMovie, 1);
  file.Open();
  file.Describe();
  std::FILE* sink = std::fopen("/dev/null", "wb");
  std::vector<std::uint8_t> rgba(std::size_t(kWidth) * kHeight * 4);
  int frame = 0;
  for (auto _ : state) {
    TPixHandle tpix = nullptr;
    if (file.RenderByTime(file.Clip().TimeOfFrame(frame++ % kFrames, suites.TicksPerSecond()), kWidth, kHeight,
                          tpix) != 0) {
      state.SkipWithError("render failed");
      break;
    }
    const host::TPix* pix = host::HostSuites::Of(tpix);
    for (int y = 0; y < kHeight; ++y) {
      host::PremultipliedBgraToStraightRgba(pix->Row(y), rgba.data() + std::size_t(y) * kWidth * 4, kWidth);
    }
    std::fwrite(rgba.data(), 1, rgba.size(), sink);
    suites.Release(tpix);
    suites.ClearCache();  // every frame is drawn, as in melt's single pass
  }
  std::fclose(sink);
  file.Close();
  module.Shutdown();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Seconds of one melt run over `copies` copies of the clip.
double MeltSeconds(int copies) {
  std::string command = "env MLT_REPOSITORY='" VXM_MLT_REPOSITORY "' MLT_DATA='" VXM_MLT_DATA "' '" VXM_MELT
                        "' -quiet -profile atsc_1080p_30";
  for (int i = 0; i < copies; ++i) command += " '" + kMovie + "'";
  command += " -consumer null terminate_on_pause=1 real_time=-1 mlt_image_format=rgba >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return status == 0 ? elapsed.count() : -1;
}

void BM_MeltPerFrame(benchmark::State& state) {
  for (auto _ : state) {
    const double one = MeltSeconds(1), three = MeltSeconds(3);
    if (one < 0 || three < 0) {
      state.SkipWithError("melt failed");
      break;
    }
    state.SetIterationTime((three - one) / (2 * kFrames));
  }
}

void BM_MeltWholeRun(benchmark::State& state) {
  for (auto _ : state) {
    const double one = MeltSeconds(1);
    if (one < 0) {
      state.SkipWithError("melt failed");
      break;
    }
    state.SetIterationTime(one / kFrames);
  }
}

BENCHMARK(BM_HostLibraryRaw)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeltPerFrame)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime()->Unit(
    benchmark::kMicrosecond);
BENCHMARK(BM_MeltWholeRun)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The producer adds at most a tenth to the time of a frame.
  return bench::RunWithRatios(argc, argv,
                              {{"melt per frame 1920x1080 / host library raw (time)", "BM_MeltPerFrame",
                                "BM_HostLibraryRaw", 1.1},
                               {"melt whole 60-frame run / host library raw (time)", "BM_MeltWholeRun",
                                "BM_HostLibraryRaw", 0}});
}
