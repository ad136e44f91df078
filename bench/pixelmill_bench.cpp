// PixelMill's conversions against memcpy of the same bytes, and the engine's
// draw of the large sample.
#include <cstring>
#include <vector>

#include "BenchRatios.h"
#include "PixelMill.h"
#include "VexelPlayer.h"
#include "vexelplayer/VexelPlayerControl.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kRowBytes = kWidth * 4;

std::vector<std::uint8_t>& Source() {
  static std::vector<std::uint8_t> pixels = [] {
    std::vector<std::uint8_t> p(std::size_t(kRowBytes) * kHeight);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = std::uint8_t(i * 31 + (i >> 12));
    return p;
  }();
  return pixels;
}

void BM_Memcpy1080p(benchmark::State& state) {
  std::vector<std::uint8_t> dest(Source().size());
  for (auto _ : state) {
    std::memcpy(dest.data(), Source().data(), dest.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(dest.size()));
}

void BM_Scale(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  std::vector<std::uint8_t> dest(std::size_t(w) * 4 * std::size_t(h));
  for (auto _ : state) {
    PM_ScaleConvert(Source().data(), kRowBytes, kWidth, kHeight, 8, 0, dest.data(), w * 4, w, h, 4, 0, 4);
    benchmark::ClobberMemory();
  }
}

void BM_Fill1080p(benchmark::State& state) {
  std::vector<std::uint8_t> dest(Source().size());
  for (auto _ : state) {
    PM_FillWithTransparentBlack(dest.data(), kRowBytes, kWidth, kHeight, 4);
    benchmark::ClobberMemory();
  }
}

// The engine drawing one frame of samples/large.vxm into a 1920 x 1080 bitmap.
bool HostReady() { return true; }
void* Allocate(std::int32_t size) { return size < 0 ? nullptr : std::malloc(std::size_t(size)); }
std::int32_t Free(void* p) {
  std::free(p);
  return 0;
}
std::int32_t ScreenSize(VPP*, std::int32_t* w, std::int32_t* h) {
  *w = kWidth;
  *h = kHeight;
  return 0;
}

void BM_EngineDrawLarge(benchmark::State& state) {
  _VPApplicationFuncs callbacks{};
  callbacks.entries[kVPEntryHostReady] = reinterpret_cast<VPCallback>(&HostReady);
  callbacks.entries[kVPEntryAllocate] = reinterpret_cast<VPCallback>(&Allocate);
  callbacks.entries[kVPEntryFree] = reinterpret_cast<VPCallback>(&Free);
  callbacks.entries[kVPEntryScreenSize] = reinterpret_cast<VPCallback>(&ScreenSize);
  VPW_Initialize();
  VPP player{};
  VPW_NewWithCallbacks(&player, &callbacks);
  VPW_SetTransparentBackground(&player, true);
  VPW_SetQuality(&player, 2);
  if (VPW_LoadMovie(&player, 0, VXM_SAMPLES "/large.vxm", true) != 0) {
    state.SkipWithError(vexel::control::LastError().c_str());
    return;
  }
  std::vector<std::uint8_t> pixels(std::size_t(kRowBytes) * kHeight);
  VPBitmap bitmap{};
  bitmap.pixelData = pixels.data();
  bitmap.width = kWidth;
  bitmap.height = kHeight;
  bitmap.bitsPerPixel = 32;
  bitmap.rowBytes = kRowBytes;
  bitmap.topDown = 1;
  bitmap.bitsPerComponent = 8;
  VPW_SetBitmap(&player, &bitmap);
  int frame = 0;
  for (auto _ : state) {
    VPW_GotoFrame(&player, frame++ % 60);
    PM_FillWithTransparentBlack(pixels.data(), kRowBytes, kWidth, kHeight, 4);
    VPW_DrawScreen(&player, 0, 0, kHeight, kWidth);
  }
  VPW_Destroy(&player);
  VPW_Shutdown();
}

#define VXM_REPEAT ->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Memcpy1080p) VXM_REPEAT;
BENCHMARK(BM_Scale)->Args({1920, 1080}) VXM_REPEAT;
BENCHMARK(BM_Scale)->Args({960, 540}) VXM_REPEAT;
BENCHMARK(BM_Scale)->Args({1280, 720}) VXM_REPEAT;
BENCHMARK(BM_Fill1080p) VXM_REPEAT;
BENCHMARK(BM_EngineDrawLarge) VXM_REPEAT;

}  // namespace

int main(int argc, char** argv) {
  // Time ratios: a copy at 0.9 of memcpy's throughput takes 1/0.9 = 1.111 of its time.
  return bench::RunWithRatios(argc, argv,
                              {{"same-size PM_ScaleConvert / memcpy (time)", "BM_Scale/1920/1080", "BM_Memcpy1080p", 1.111},
                               {"2x downscale to 960x540 / memcpy of 1080p", "BM_Scale/960/540", "BM_Memcpy1080p", 0},
                               {"1920x1080 -> 1280x720 / memcpy of 1080p", "BM_Scale/1280/720", "BM_Memcpy1080p", 0},
                               {"clear 1080p / memcpy of 1080p", "BM_Fill1080p", "BM_Memcpy1080p", 0},
                               {"engine draw of large sample / memcpy of 1080p", "BM_EngineDrawLarge", "BM_Memcpy1080p", 0}});
}
