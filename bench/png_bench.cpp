// vxm's PNG frames: the fast compression it writes by default against
// zlib's default level with libpng's adaptive filters (what it wrote before),
// on one 1080p frame of the large sample. Files are written to the temp folder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "host/ModuleLibrary.h"
#include "vxm/FrameRenderer.h"
#include "vxm/PngFile.h"

namespace {

struct Frame {
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
};

const Frame& LargeFrame() {
  static const Frame frame = [] {
    vxm::Session session(VXM_MODULE_PATH, VXM_SAMPLES "/large.vxm");
    vxm::FrameRenderer renderer(session);
    const vxm::FrameView view = renderer.Render(30, vxm::Size{1920, 1080});
    Frame f;
    f.rgba = vxm::StraightPixels(view, vxm::ChannelOrder::kRgba, std::nullopt);
    f.width = view.width;
    f.height = view.height;
    return f;
  }();
  return frame;
}

void BM_WritePng(benchmark::State& state) {
  const Frame& frame = LargeFrame();
  const std::string path = (std::filesystem::temp_directory_path() / "vxm_png_bench.png").string();
  for (auto _ : state) {
    vxm::WritePngFile(path, frame.rgba.data(), frame.width, frame.height, 4, int(state.range(0)));
  }
  state.counters["bytes"] = double(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

}  // namespace

#define VXM_REPEAT ->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_WritePng)->Arg(1) VXM_REPEAT;
BENCHMARK(BM_WritePng)->Arg(6) VXM_REPEAT;

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"PNG 1080p: fast default (level 1) / zlib default (level 6)", "BM_WritePng/1",
                                "BM_WritePng/6", 0.5}});
}
