// The time base describe file reports, and the frames hosts reach by time
// when they compute a frame's start from the movie's rate in their own way.
#include <string>
#include <vector>

#include "ModuleFixture.h"

namespace {

using namespace e2e;
using testsupport::MovingSquareMovie;

enum class Rounding { kNearest, kUp, kDown };

// numerator ÷ denominator as a whole host tick; both positive.
std::int64_t Ticks(__int128 numerator, __int128 denominator, Rounding rounding) {
  switch (rounding) {
    case Rounding::kUp: return std::int64_t((numerator + denominator - 1) / denominator);
    case Rounding::kDown: return std::int64_t(numerator / denominator);
    case Rounding::kNearest: break;
  }
  return std::int64_t((2 * numerator + denominator) / (2 * denominator));
}

// A movie rate, exactly num ÷ den frames a second.
struct Rate {
  double fps;
  std::int64_t num, den;
};

TEST_F(Module, EveryWayAHostTimesAFrameNamesThatFrame) {
  const Rate rates[] = {{23.976, 23976, 1000}, {29.97, 2997, 100}, {59.94, 5994, 100}, {12.345, 12345, 1000},
                        {24, 24, 1}};
  // A clock that divides every whole rate, a microsecond clock, and MPEG's.
  const std::int64_t clocks[] = {705600000, 1000000, 90000};
  const std::int32_t frames = 100000;
  const std::int32_t named[] = {0, 1, 10, frames / 2, frames - 1};
  const char* const roundings[] = {"exact (the nearest tick)", "rounded up", "truncated"};
  std::vector<std::string> wrong, summary;
  int asked = 0, oneShort = 0, caseWrong = 0, caseShort = 0;
  // `shown`: the frame the file's player shows, 0 after its open.
  std::int32_t shown = 0;
  auto expect = [&](host::HostFile& file, std::int64_t time, std::int32_t frame, const std::string& what) {
    const std::int32_t got = FrameShownAt(file, *suites, time, shown);
    ++asked;
    if (got == frame) return;
    ++caseWrong;
    if (got == frame - 1) ++oneShort, ++caseShort;
    wrong.push_back(what + " (tick " + std::to_string(time) + "): frame " + std::to_string(got));
  };
  for (const Rate& rate : rates) {
    TempMovie movie(MovingSquareMovie(4, 4, frames, rate.fps));
    for (const std::int64_t clock : clocks) {
      suites->SetTicksPerSecond(clock);
      host::HostFile& file = OpenMovie(movie.Path());
      shown = 0;
      const std::string name = std::to_string(rate.fps) + " fps, " + std::to_string(clock) + " ticks, ";
      // The base states the rate itself.
      EXPECT_EQ(std::int64_t(file.Clip().unitsPerSecond) * rate.den, rate.num * file.Clip().unitsPerFrame) << name;
      EXPECT_EQ(file.Clip().FrameCount(), frames) << name;
      for (const std::int32_t f : named) {
        const __int128 start = __int128(f) * clock * rate.den;  // ÷ num: frame f's first instant
        for (int r = 0; r < 3; ++r) {
          expect(file, Ticks(start, rate.num, Rounding(r)), f,
                 name + "frame " + std::to_string(f) + ", start " + roundings[r]);
        }
        if (f > 0) {  // 1/500 of a frame early is still the frame before
          const __int128 early = (__int128(500) * f - 1) * clock * rate.den;
          expect(file, Ticks(early, __int128(500) * rate.num, Rounding::kDown), f - 1,
                 name + "1/500 frame before frame " + std::to_string(f));
        }
      }
      if (clock == clocks[0]) {
        // A host that steps by its own truncated ticks per frame.
        const std::int64_t step = clock * rate.den / rate.num;
        for (std::int32_t n = 0; n <= 1000; ++n) expect(file, n * step, n, name + "step " + std::to_string(n));
      }
      if (caseWrong > 0) {
        summary.push_back(name + std::to_string(caseWrong) + " wrong, " + std::to_string(caseShort) + " one short");
      }
      caseWrong = caseShort = 0;
      files.clear();
    }
  }
  std::string listed;
  for (const std::string& line : summary) listed += "\n  " + line;
  for (std::size_t i = 0; i < wrong.size() && i < 20; ++i) listed += "\n  " + wrong[i];
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << asked << " times named another frame, " << oneShort
                             << " of them the frame before:" << listed;
}

// The coarsest clock a host may have, one tick a second, still names every
// second's first frame: a 2-per-second movie shows frame 2n at tick n.
TEST_F(Module, AHostOfOneTickASecondReachesEachSecond) {
  suites->SetTicksPerSecond(1);
  TempMovie movie(MovingSquareMovie(4, 4, 20, 2));
  host::HostFile& file = OpenMovie(movie.Path());
  std::int32_t shown = 0;
  for (const std::int64_t tick : {3, 0, 9, 1}) EXPECT_EQ(FrameShownAt(file, *suites, tick, shown), 2 * tick) << tick;
}

}  // namespace
