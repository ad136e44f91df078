// The engine's costs under hostile movies: parsing time against the number
// of objects (linear: ten times the objects, about ten times the time), and
// the draw of the worst movie of each kind the loader still accepts against
// the draw of a plain sample.
#include <functional>
#include <string>

#include "BenchRatios.h"
#include "EnginePlayer.h"
#include "Movie.h"
#include "support/HostileMovies.h"

namespace {

void BM_ParseEmptyObjects(benchmark::State& state) {
  const std::string text = testsupport::EmptyObjectsMovie(long(state.range(0)));
  for (auto _ : state) {
    vexel::Movie movie;
    if (vexel::ParseMovie(text, movie).error != vexel::LoadError::kNone) state.SkipWithError("refused");
  }
}

// The largest count whose movie the loader accepts, by bisection.
long LargestAccepted(const std::function<std::string(long)>& make, long low, long high) {
  auto accepted = [&](long n) {
    vexel::Movie movie;
    return vexel::ParseMovie(make(n), movie).error == vexel::LoadError::kNone;
  };
  while (low < high) {
    const long middle = (low + high + 1) / 2;
    if (accepted(middle)) low = middle;
    else high = middle - 1;
  }
  return low;
}

struct Worst {
  const char* name;
  std::function<std::string(long)> make;
  long high;  // a count the loader surely refuses
};

const Worst kWorst[] = {
    {"half-transparent rects over a 4096 x 4096 stage", [](long n) { return testsupport::StageRectsMovie(n, 4096); }, 1000},
    {"one path of random lines over a 4096 x 4096 stage", [](long n) { return testsupport::RandomLinesMovie(n, 4096); }, 100000},
    {"one path of random lines over a 1000 x 1000 stage", [](long n) { return testsupport::RandomLinesMovie(n, 1000); }, 100000},
    {"stroked ellipses over a 1000 x 1000 stage", [](long n) { return testsupport::StrokedEllipsesMovie(n); }, 100000},
};

void BM_DrawWorstAccepted(benchmark::State& state) {
  const Worst& worst = kWorst[state.range(0)];
  const long count = LargestAccepted(worst.make, 1, worst.high);
  bench::EnginePlayer player;
  if (const std::string error = player.LoadText(worst.make(count)); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    if (player.Draw(0) != 0) state.SkipWithError("the draw failed");
  }
  state.SetLabel(std::string(worst.name) + ": " + std::to_string(count));
}

void BM_DrawLargeSample(benchmark::State& state) {
  bench::EnginePlayer player;
  if (const std::string error = player.Load(VXM_SAMPLES "/large.vxm"); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  int frame = 0;
  for (auto _ : state) player.Draw(frame++ % 60);
}

#define VXM_REPEAT ->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ParseEmptyObjects)->Arg(50000) VXM_REPEAT;
BENCHMARK(BM_ParseEmptyObjects)->Arg(500000) VXM_REPEAT;
BENCHMARK(BM_DrawLargeSample) VXM_REPEAT;
BENCHMARK(BM_DrawWorstAccepted)->DenseRange(0, 3) VXM_REPEAT;

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(
      argc, argv,
      {{"parse 500 000 / 50 000 empty objects (linear: 10)", "BM_ParseEmptyObjects/500000", "BM_ParseEmptyObjects/50000", 15},
       {"worst rects at 4096 / draw of large sample", "BM_DrawWorstAccepted/0", "BM_DrawLargeSample", 0},
       {"worst lines at 4096 / draw of large sample", "BM_DrawWorstAccepted/1", "BM_DrawLargeSample", 0},
       {"worst lines at 1000 / draw of large sample", "BM_DrawWorstAccepted/2", "BM_DrawLargeSample", 0},
       {"worst stroked ellipses / draw of large sample", "BM_DrawWorstAccepted/3", "BM_DrawLargeSample", 0}});
}
