// Opening a movie: the engine's open of a large exported Lottie animation
// (read, check, hand to rlottie) against rlottie's own loadFromData of the
// same text, and its open of a large VXM movie against nlohmann's parse of
// the same text alone; each in time and in peak heap, both sides reading the
// file first. The documents are generated (ExportedLottie.h, below: the same
// bytes every run) and written to the temporary folder for the run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>
#include <rlottie.h>

#include "BenchRatios.h"
#include "ExportedLottie.h"
#include "File.h"
#include "HeapPeak.h"
#include "Movie.h"

namespace {

// A VXM movie of `shapes` path shapes, each with a curved outline and a
// keyframe every few frames: about 1.5 MB with the defaults.
std::string LargeVxm(int shapes = 300, int commands = 24, int keyframes = 40) {
  std::string out = R"({"format":"vxm","version":1,"width":1920,"height":1080,"frameRate":30,"frameCount":240,)"
                    R"("background":"#101820","shapes":[)";
  std::uint64_t seed = 7;
  auto next = [&](double low, double high) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", low + (high - low) * double(seed >> 11) / double(1ull << 53));
    return std::string(text);
  };
  for (int s = 0; s < shapes; ++s) {
    if (s > 0) out += ',';
    out += R"({"type":"path","commands":[["M",)" + next(-20, 20) + "," + next(-20, 20) + "]";
    for (int c = 1; c < commands; ++c) {
      out += R"(,["C",)" + next(-20, 20) + "," + next(-20, 20) + "," + next(-20, 20) + "," + next(-20, 20) + "," +
             next(-20, 20) + "," + next(-20, 20) + "]";
    }
    out += R"(,["Z"]],"fill":"#3080c0","fillAlpha":0.8,"stroke":{"color":"#ffffff","width":1.5},"keyframes":[)";
    for (int k = 0; k < keyframes; ++k) {
      if (k > 0) out += ',';
      out += R"({"frame":)" + std::to_string(k * 6) + R"(,"x":)" + next(0, 1920) + R"(,"y":)" + next(0, 1080) +
             R"(,"rotation":)" + next(-180, 180) + R"(,"scale":)" + next(0.5, 1.5) + R"(,"opacity":)" +
             next(0.2, 1) + "}";
    }
    out += "]}";
  }
  return out + "]}";
}

// A file of `text` in the temporary folder, removed when the program ends.
class Written {
 public:
  Written(const std::string& name, const std::string& text)
      : path((std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name)).string()) {
    std::ofstream(path, std::ios::binary) << text;
  }
  ~Written() { std::remove(path.c_str()); }
  const std::string path;
};

const std::string& LottiePath() {
  static const Written file("vxm_open_bench_exported.json", bench::ExportedLottie());
  return file.path;
}
const std::string& VxmPath() {
  static const Written file("vxm_open_bench_large.vxm", LargeVxm());
  return file.path;
}

std::string Read(const std::string& path) {
  std::string text;
  if (vexel::ReadMovieFile(path, vexel::kMaxFileBytes, text).error != vexel::LoadError::kNone) return "";
  return text;
}

// Each side opens the file once: answers an error text, or empty.
std::string EngineOpen(const std::string& path) {
  vexel::Movie movie;
  const vexel::LoadResult result = vexel::LoadMovieFile(path, movie);
  return result.error == vexel::LoadError::kNone ? "" : result.message;
}
std::string RlottieOpen() {
  auto animation = rlottie::Animation::loadFromData(Read(LottiePath()), "", "", false);
  return animation ? "" : "rlottie refused the document";
}
std::string NlohmannOpen() {
  const nlohmann::json document = nlohmann::json::parse(Read(VxmPath()), nullptr, false);
  return document.is_discarded() ? "nlohmann refused the document" : "";
}

template <typename Open>
void Measure(benchmark::State& state, Open&& open, std::size_t bytes) {
  std::string error = open();  // the file in the page cache, the generator's text freed
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(open());
  }
  state.counters["peak_MB"] = double(bench::HeapPeakOf([&] { error = open(); })) / 1e6;
  state.counters["file_MB"] = double(bytes) / 1e6;
}

void BM_OpenLottieEngine(benchmark::State& state) {
  Measure(state, [] { return EngineOpen(LottiePath()); }, std::filesystem::file_size(LottiePath()));
}
void BM_OpenLottieRlottie(benchmark::State& state) {
  Measure(state, RlottieOpen, std::filesystem::file_size(LottiePath()));
}
void BM_OpenVxmEngine(benchmark::State& state) {
  Measure(state, [] { return EngineOpen(VxmPath()); }, std::filesystem::file_size(VxmPath()));
}
void BM_OpenVxmNlohmann(benchmark::State& state) {
  Measure(state, NlohmannOpen, std::filesystem::file_size(VxmPath()));
}

#define VXM_REPEAT ->Repetitions(15)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_OpenLottieEngine) VXM_REPEAT;
BENCHMARK(BM_OpenLottieRlottie) VXM_REPEAT;
BENCHMARK(BM_OpenVxmEngine) VXM_REPEAT;
BENCHMARK(BM_OpenVxmNlohmann) VXM_REPEAT;

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(
      argc, argv,
      {{"Lottie open: engine / rlottie loadFromData (time)", "BM_OpenLottieEngine", "BM_OpenLottieRlottie", 1.5},
       {"Lottie open: engine / rlottie loadFromData (peak heap)", "BM_OpenLottieEngine#peak_MB",
        "BM_OpenLottieRlottie#peak_MB", 1.5},
       {"VXM open: engine / nlohmann parse (time)", "BM_OpenVxmEngine", "BM_OpenVxmNlohmann", 1.5},
       {"VXM open: engine / nlohmann parse (peak heap)", "BM_OpenVxmEngine#peak_MB", "BM_OpenVxmNlohmann#peak_MB",
        1.5}});
}
