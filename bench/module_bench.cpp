// Frames by time through the whole module (host, entry, dispatcher, handler,
// handover, render, cache) against the player host's own render called
// directly into a buffer of the same size; a Lottie sample through the whole
// module against rlottie rendering it alone; and a cache hit against a miss.
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <rlottie.h>

#include "BenchRatios.h"
#include "host/ImporterHost.h"
#include "playerhost/KinetraHostApp.h"

namespace {

struct Movie {
  const char* path;
  int width, height, frames;
};
const Movie kLarge{VXM_SAMPLES "/large.vxm", 1920, 1080, 60};
const Movie kSmall{VXM_SAMPLES "/orbit.vxm", 320, 240, 48};
const Movie kLottie{VXM_SAMPLES "/bounce.json", 1920, 1080, 50};
const Movie& MovieFor(const benchmark::State& state) { return state.range(0) == 1080 ? kLarge : kSmall; }

void BM_DirectRender(benchmark::State& state) {
  const Movie& m = MovieFor(state);
  VPW_Initialize();
  ImporterVexel::KinetraHostApp host;
  std::int32_t w, h, third = 0, fourth = 0;
  host.OpenMovie(0, m.path, w, h, third, fourth);
  std::vector<std::uint8_t> dest(std::size_t(m.width) * 4 * std::size_t(m.height));
  int frame = 0;
  for (auto _ : state) host.RenderFrame(++frame % m.frames, dest.data(), m.width * 4, m.width, m.height, false);
  host.DestroyPlayer();
  VPW_Shutdown();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The module loaded by path, one file open and described.
struct ModuleSession {
  explicit ModuleSession(const Movie& m, host::CacheBudget cacheBudget)
      : suites(cacheBudget), host(VXM_MODULE_PATH, suites), file(host, m.path, 1) {
    host.Initialize();
    file.Open();
    file.Describe();
  }
  ~ModuleSession() {
    file.Close();
    host.Shutdown();
  }
  std::int64_t TimeOf(int frame) const {
    const std::int64_t perFrame = suites.TicksPerSecond() * file.Clip().unitsPerFrame / file.Clip().unitsPerSecond;
    return frame * perFrame + perFrame / 2;
  }
  host::HostSuites suites;
  host::ImporterHost host;
  host::HostFile file;
};

void RenderByTime(benchmark::State& state, const Movie& m) {
  ModuleSession s(m, host::CacheBudget::MiB(64));
  int frame = 0;
  for (auto _ : state) {
    TPixHandle tpix = nullptr;
    if (s.file.RenderByTime(s.TimeOf(++frame % m.frames), m.width, m.height, tpix) != 0) {
      state.SkipWithError("render failed");
      break;
    }
    s.suites.Release(tpix);
    // Every request misses, and the next one gets this frame's storage back
    // from the host's pool, as the direct render reuses its one buffer.
    s.suites.ClearCache();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ModuleByTime(benchmark::State& state) { RenderByTime(state, MovieFor(state)); }
void BM_LottieByTime(benchmark::State& state) { RenderByTime(state, kLottie); }

// rlottie alone, rendering the same frames into a plain buffer of the same size.
void BM_LottieRenderSync(benchmark::State& state) {
  std::ifstream in(kLottie.path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto animation = rlottie::Animation::loadFromData(text.str(), "", "", false);
  if (!animation) {
    state.SkipWithError("rlottie cannot load the sample");
    return;
  }
  std::vector<std::uint32_t> pixels(std::size_t(kLottie.width) * std::size_t(kLottie.height));
  int frame = 0;
  for (auto _ : state) {
    rlottie::Surface surface(pixels.data(), std::size_t(kLottie.width), std::size_t(kLottie.height),
                             std::size_t(kLottie.width) * 4);
    animation->renderSync(std::size_t(++frame % kLottie.frames), surface, false);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ModuleCacheHit(benchmark::State& state) {
  ModuleSession s(kSmall, host::CacheBudget::MiB(64));
  TPixHandle first = nullptr;
  s.file.RenderByTime(s.TimeOf(5), kSmall.width, kSmall.height, first);
  s.suites.Release(first);
  for (auto _ : state) {
    TPixHandle tpix = nullptr;
    s.file.RenderByTime(s.TimeOf(5), kSmall.width, kSmall.height, tpix);
    s.suites.Release(tpix);
  }
}

#define VXM_REPEAT ->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_DirectRender)->Arg(1080) VXM_REPEAT;
BENCHMARK(BM_ModuleByTime)->Arg(1080) VXM_REPEAT;
BENCHMARK(BM_DirectRender)->Arg(240) VXM_REPEAT;
BENCHMARK(BM_ModuleByTime)->Arg(240) VXM_REPEAT;
// Two renders of about the same cost, compared closely: more repetitions.
BENCHMARK(BM_LottieRenderSync) VXM_REPEAT->Repetitions(21);
BENCHMARK(BM_LottieByTime) VXM_REPEAT->Repetitions(21);
BENCHMARK(BM_ModuleCacheHit) VXM_REPEAT;

}  // namespace

int main(int argc, char** argv) {
  // Time ratios: at least 0.95 of the direct frame rate is at most 1/0.95 = 1.053 of its time.
  return bench::RunWithRatios(
      argc, argv,
      {{"module by time 1920x1080 / direct render (time)", "BM_ModuleByTime/1080", "BM_DirectRender/1080", 1.053},
       {"module by time 320x240 / direct render (time)", "BM_ModuleByTime/240", "BM_DirectRender/240", 1.053},
       // At least 0.9 of rlottie's own rate: at most 1/0.9 = 1.111 of its time.
       {"Lottie by time 1920x1080 / rlottie renderSync (time)", "BM_LottieByTime", "BM_LottieRenderSync", 1.111},
       {"cache hit / miss at 320x240", "BM_ModuleCacheHit", "BM_ModuleByTime/240", 0.01}});
}
