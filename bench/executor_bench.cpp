// The executor's round trip against the floor for any blocking handover
// between two threads: a minimal mutex and condition-variable ping-pong.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "BenchRatios.h"
#include "executor/SingleThreadExecutor.h"

namespace {

void BM_Execute(benchmark::State& state) {
  static ImporterVexel::SingleThreadExecutor* executor = nullptr;
  if (state.thread_index() == 0) executor = new ImporterVexel::SingleThreadExecutor;
  // Other threads start timing only after thread 0's setup (benchmark's own barrier).
  for (auto _ : state) executor->Execute([] {});
  if (state.thread_index() == 0) {
    delete executor;
    executor = nullptr;
  }
}
BENCHMARK(BM_Execute)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true)->MinTime(0.2);
BENCHMARK(BM_Execute)->UseRealTime()->Threads(4)->Repetitions(9)->ReportAggregatesOnly(true)->MinTime(0.2);

// One request and one answer per iteration, the least a blocking handover does.
void BM_PingPongFloor(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable toPartner, toCaller;
  bool pending = false;
  bool stop = false;
  std::thread partner([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      toPartner.wait(lock, [&] { return pending || stop; });
      if (stop) return;
      pending = false;
      lock.unlock();
      toCaller.notify_one();
      lock.lock();
    }
  });
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      pending = true;
    }
    toPartner.notify_one();
    std::unique_lock<std::mutex> lock(mutex);
    toCaller.wait(lock, [&] { return !pending; });
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  toPartner.notify_one();
  partner.join();
}
BENCHMARK(BM_PingPongFloor)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true)->MinTime(0.2);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(
      argc, argv,
      {{"Execute round trip / handover floor", "BM_Execute",
        "BM_PingPongFloor", 1.15},
       {"Execute per job, 4 contending submitters / floor", "BM_Execute/threads:4",
        "BM_PingPongFloor", 0}});
}
