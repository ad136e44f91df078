// PixelMill's conversions against memcpy of the same bytes, and the engine's
// draw of the large sample.
#include <cstring>
#include <vector>

#include "BenchRatios.h"
#include "EnginePlayer.h"
#include "platform/PixelMill.h"

namespace {

// Rows are packed without padding: 1920 * 4 = 7680 bytes each, so a full picture is 8,294,400
// bytes.
constexpr int kWidth = 1920, kHeight = 1080, kRowBytes = kWidth * 4;

// Built on the first call and shared afterwards, so the copy and the conversions read identical
// bytes.
std::vector<std::uint8_t>& Source() {
  static std::vector<std::uint8_t> pixels = [] {
    std::vector<std::uint8_t> p(std::size_t(kRowBytes) * kHeight);
    // The shifted term adds one every 4096 bytes; without it the pattern would repeat every 256
    // bytes. Byte 0 is 0, but byte 4096 is 1.
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = std::uint8_t(i * 31 + (i >> 12));
    return p;
  }();
  return pixels;
}

void BM_Memcpy1080p(benchmark::State& state) {
  std::vector<std::uint8_t> dest(Source().size());
  for (auto _ : state) {
    std::memcpy(dest.data(), Source().data(), dest.size());
    // Makes the compiler treat the written bytes as observed, so it cannot drop the copy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(dest.size()));
}

// The arguments are the output's width and height; the input stays 1920 x 1080. At 960 x 540 the
// output rows are 3840 bytes.
void BM_Scale(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  std::vector<std::uint8_t> dest(std::size_t(w) * 4 * std::size_t(h));
  for (auto _ : state) {
    PM_ScaleConvert(Source().data(), kRowBytes, kWidth, kHeight, 8, 0, dest.data(), w * 4, w, h, 4, 0, 4);
    benchmark::ClobberMemory();
  }
}

// Takes only the size from Source(), so the cleared buffer matches the copied one.
void BM_Fill1080p(benchmark::State& state) {
  std::vector<std::uint8_t> dest(Source().size());
  for (auto _ : state) {
    PM_FillWithTransparentBlack(dest.data(), kRowBytes, kWidth, kHeight, 4);
    benchmark::ClobberMemory();
  }
}

// The engine drawing one frame of samples/large.vxm into a 1920 x 1080 bitmap.
void BM_EngineDrawLarge(benchmark::State& state) {
  bench::EnginePlayer player;
  if (const std::string error = player.Load(VXM_SAMPLES "/large.vxm"); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  testsupport::Picture& bitmap = player.bitmap;
  int frame = 0;
  for (auto _ : state) {
    // The clear is inside the timed loop, so its cost counts towards the draw's figure.
    PM_FillWithTransparentBlack(bitmap.Bytes(), bitmap.rowBytes, bitmap.width, bitmap.height, 4);
    player.Draw(frame++ % 60);
  }
}

#define VXM_REPEAT ->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Memcpy1080p) VXM_REPEAT;
// The arguments become part of the name, here BM_Scale/1920/1080, and main looks the results up by
// it; a size changed here must change there too.
BENCHMARK(BM_Scale)->Args({1920, 1080}) VXM_REPEAT;
BENCHMARK(BM_Scale)->Args({960, 540}) VXM_REPEAT;
BENCHMARK(BM_Scale)->Args({1280, 720}) VXM_REPEAT;
BENCHMARK(BM_Fill1080p) VXM_REPEAT;
BENCHMARK(BM_EngineDrawLarge) VXM_REPEAT;

}  // namespace

// Every ratio divides by the full 1080p copy, even where the output is smaller: 960 x 540 writes
// only a quarter of those bytes.
int main(int argc, char** argv) {
  // Time ratios: a copy at 0.9 of memcpy's throughput takes 1/0.9 = 1.111 of its time.
  return bench::RunWithRatios(argc, argv,
                              {{"same-size PM_ScaleConvert / memcpy (time)", "BM_Scale/1920/1080", "BM_Memcpy1080p", 1.111},
                               {"2x downscale to 960x540 / memcpy of 1080p", "BM_Scale/960/540", "BM_Memcpy1080p", 0},
                               {"1920x1080 -> 1280x720 / memcpy of 1080p", "BM_Scale/1280/720", "BM_Memcpy1080p", 0},
                               {"clear 1080p / memcpy of 1080p", "BM_Fill1080p", "BM_Memcpy1080p", 0},
                               {"engine draw of large sample / memcpy of 1080p", "BM_EngineDrawLarge", "BM_Memcpy1080p", 0}});
}
