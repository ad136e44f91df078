// vxm render --jobs N against one process on one processor: 600 frames of
// samples/bounce.json (its 50 frames twelve times, numbered 0 to 599) at
// 1080p to PNG files, the whole command as a person runs it. The one
// processor is --jobs 1 with the engine rasterising on its own thread
// (VEXEL_RASTER_THREADS=0); --jobs 1 as it is run, rasterising on the
// engine's pool, is measured too. The target is a speedup of at least 0.7 x N,
// a ratio of times of at most 1 / (0.7 N), on a machine with N free
// processors.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "BenchRatios.h"

extern char** environ;

namespace {

std::string Frames() {
  std::string list;
  for (int k = 0; k < 12; ++k) list += (k ? "," : "") + std::string("0-49");
  return list;
}

// Runs vxm with `args`; `rasterThreads`, if any, is its VEXEL_RASTER_THREADS.
int RunVxm(std::vector<std::string> args, const char* rasterThreads) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) {
    if (std::string_view(*e).substr(0, 21) != "VEXEL_RASTER_THREADS=") variables.emplace_back(*e);
  }
  if (rasterThreads) variables.push_back(std::string("VEXEL_RASTER_THREADS=") + rasterThreads);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// state.range(0) jobs; state.range(1) 1: on one processor.
void BM_RenderJobs(benchmark::State& state) {
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("vxm_jobs_bench_" + std::to_string(getpid()))).string();
  const std::vector<std::string> args = {VXM_PROGRAM, "render", VXM_SAMPLES "/bounce.json", "--frames", Frames(),
                                         "--start-number", "0", "--size", "1920x1080", "--jobs",
                                         std::to_string(state.range(0)), "--out", folder, "-q"};
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
    if (RunVxm(args, state.range(1) ? "0" : nullptr) != 0) state.SkipWithError("vxm render failed");
  }
  std::filesystem::remove_all(folder);
  state.counters["frames/s"] = benchmark::Counter(600.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_RenderJobs)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({8, 0})
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  const char* oneProcessor = "BM_RenderJobs/1/1";
  return bench::RunWithRatios(
      argc, argv,
      {{"600 PNG frames at 1080p: --jobs 1 / one processor", "BM_RenderJobs/1/0", oneProcessor, 0},
       {"600 PNG frames at 1080p: --jobs 2 / one processor", "BM_RenderJobs/2/0", oneProcessor, 1 / (0.7 * 2)},
       {"600 PNG frames at 1080p: --jobs 4 / one processor", "BM_RenderJobs/4/0", oneProcessor, 1 / (0.7 * 4)},
       {"600 PNG frames at 1080p: --jobs 8 / one processor", "BM_RenderJobs/8/0", oneProcessor, 1 / (0.7 * 8)},
       {"600 PNG frames at 1080p: --jobs 8 / --jobs 1", "BM_RenderJobs/8/0", "BM_RenderJobs/1/0", 0}});
}
