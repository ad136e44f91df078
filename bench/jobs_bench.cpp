// vxm render --jobs N against --jobs 1: 600 frames of samples/bounce.json
// (its 50 frames twelve times, numbered 0 to 599) at 1080p to PNG files, the
// whole command as a person runs it. The target is a speedup of at least
// 0.7 x N, a ratio of times of at most 1 / (0.7 N), on a machine with N free
// processors.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchRatios.h"

extern char** environ;

namespace {

std::string Frames() {
  std::string list;
  for (int k = 0; k < 12; ++k) list += (k ? "," : "") + std::string("0-49");
  return list;
}

int RunVxm(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    if (RunVxm(args) != 0) state.SkipWithError("vxm render failed");
  }
  std::filesystem::remove_all(folder);
  state.counters["frames/s"] = benchmark::Counter(600.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_RenderJobs)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)
    ->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"600 PNG frames at 1080p: --jobs 2 / --jobs 1", "BM_RenderJobs/2", "BM_RenderJobs/1",
                                1 / (0.7 * 2)},
                               {"600 PNG frames at 1080p: --jobs 4 / --jobs 1", "BM_RenderJobs/4", "BM_RenderJobs/1",
                                1 / (0.7 * 4)},
                               {"600 PNG frames at 1080p: --jobs 8 / --jobs 1", "BM_RenderJobs/8", "BM_RenderJobs/1",
                                1 / (0.7 * 8)}});
}
