/*
 * Exercises an executor whose single worker thread runs jobs for callers that block: Execute hands
 * over a callable, waits until it has run, and passes its failure on as an exception. Several
 * tests read plain locals written by the job right after Execute returns, which is sound only
 * because of that wait. Whether a worker exists is judged by the names of the running threads, so
 * an executor left alive by one test would disturb another. The last test covers the separate slot
 * that holds the current executor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>

#include "FailingAllocation.h"
#include "common/IVException.h"
#include "executor/SingleThreadExecutor.h"
#include "marrow/threads/NamedThread.h"
#include "support/ThrownCode.h"

namespace {

using ImporterVexel::IVException;
using ImporterVexel::SingleThreadExecutor;
using testsupport::CodeOf;

bool WorkerIsRunning() {
  const auto names = marrow::threads::RunningThreadNames();
  return std::count(names.begin(), names.end(), SingleThreadExecutor::kThreadName) > 0;
}

TEST(SingleThreadExecutor, AnAllocationFailingInTheConstructorLeavesNoWorkerRunning) {
  int failures = 0;
  // Each round lets one more allocation through: 0 fails the first, 1 the second, and so on. If
  // construction makes N allocations on this thread, rounds 0 to N - 1 fail and round N ends the
  // loop.
  for (int allowed = 0;; ++allowed) {
    std::unique_ptr<SingleThreadExecutor> executor;
    failing_allocation::FailAllocationAfter(allowed);
    try {
      executor.reset(new SingleThreadExecutor);
    } catch (const std::bad_alloc&) {
      failing_allocation::FailAllocationAfter(-1);
      ++failures;
      EXPECT_FALSE(WorkerIsRunning()) << "after allocation " << allowed << " failed";
      continue;
    }
    // In the successful round the countdown may stand at 0, ready to fail the next allocation, so
    // it is switched off before Execute can allocate.
    failing_allocation::FailAllocationAfter(-1);
    EXPECT_EQ(CodeOf([&] { executor->Execute([] {}); }), 0);
    break;
  }
  // With no failure seen, the replaced operator new was not in use and the loop proved nothing.
  EXPECT_GT(failures, 0);
}

// A waiter woken before the worker has taken its job (the window between the
// submitter's wait and the worker's lock) must wait on: Execute answers only
// after its own job has run.
TEST(SingleThreadExecutor, ASubmitterWokenBeforeItsJobHasRunWaitsOn) {
  std::atomic<long> ran{0};  // outlives the executor: a job returned early from may still run
  SingleThreadExecutor executor;
  std::atomic<bool> stop{false};
  std::thread waker([&] {
    while (!stop) executor.WakeWaiters();
  });
  int early = 0;
  for (long i = 1; i <= 20000; ++i) {
    executor.Execute([&ran] { ++ran; });
    // One job is submitted per round, so after round i the count must be exactly i; anything lower
    // means Execute came back early.
    if (ran != i) {
      ++early;
      break;  // the job may still be running: no second one beside it
    }
  }
  stop = true;
  waker.join();
  EXPECT_EQ(early, 0) << "Execute returned before its job had run";
}

TEST(SingleThreadExecutor, FailuresArriveAsTheirCodesAndTheNextJobStillRuns) {
  SingleThreadExecutor executor;
  struct Case {
    const char* name;
    ImporterVexel::Job job;
    std::int32_t code;
  } cases[] = {
      {"IVException 4", [] { throw IVException(4); }, 4},
      {"IVException 13", [] { throw IVException(13); }, 13},
      {"IVException 0 looks like success", [] { throw IVException(0); }, 0},
      {"allocation failure", [] { throw std::bad_alloc(); }, 5},
      {"standard exception", [] { throw std::runtime_error("x"); }, 5},
      {"anything else", [] { throw 42; }, 5},
      {"success", [] {}, 0},
  };
  // An exception other than IVException arrives as 5, while IVException keeps its own number; a
  // thrown 0 therefore reads the same as success. The second job shows that the worker outlived
  // the first one's exception.
  for (const auto& c : cases) {
    EXPECT_EQ(CodeOf([&] { executor.Execute(c.job); }), c.code) << c.name;
    int ran = 0;
    EXPECT_EQ(CodeOf([&] { executor.Execute([&ran] { ++ran; }); }), 0) << "after " << c.name;
    EXPECT_EQ(ran, 1);
  }
}

TEST(SingleThreadExecutor, JobsRunOnTheNamedWorkerAndWriteBackThroughReferences) {
  SingleThreadExecutor executor;
  EXPECT_TRUE(WorkerIsRunning());
  std::string name;
  std::thread::id worker;
  int output = 0;
  // The outputs are ordinary variables with no lock, so the return of Execute has to order the
  // worker's writes before the reads below.
  executor.Execute([&] {
    name = marrow::threads::CurrentThreadName();
    worker = std::this_thread::get_id();
    output = 17;
  });
  EXPECT_EQ(name, "ImporterVexelMarshallingThread");
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_EQ(output, 17);
}

TEST(SingleThreadExecutor, BackToBackSubmissionsEachWaitForTheirOwnJob) {
  SingleThreadExecutor executor;
  int counter = 0;
  for (int i = 1; i <= 5000; ++i) {
    executor.Execute([&counter] { ++counter; });
    ASSERT_EQ(counter, i);
  }
}

TEST(SingleThreadExecutor, ConcurrentSubmittersNeverOverlapAndReturnAfterTheirOwnJob) {
  SingleThreadExecutor executor;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> early{0};
  std::set<std::thread::id> workers;
  auto submitter = [&] {
    for (int i = 0; i < 2000; ++i) {
      // Fresh for each round, so only this round's own job can set it; another submitter's
      // finished job does not count.
      bool mine = false;
      executor.Execute([&] {
        // fetch_add answers the value before the addition: a job running alone sees 0, and one
        // that starts while another is inside sees 1 or more.
        if (inside.fetch_add(1) != 0) ++overlaps;
        workers.insert(std::this_thread::get_id());  // safe only if jobs never overlap
        mine = true;
        inside.fetch_sub(1);
      });
      if (!mine) ++early;
    }
  };
  std::thread a(submitter), b(submitter), c(submitter), d(submitter);
  a.join();
  b.join();
  c.join();
  d.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(early.load(), 0);
  EXPECT_EQ(workers.size(), 1u);
}

TEST(SingleThreadExecutor, ReleasesTheJobAndItsBoundArgumentsBeforeExecuteReturns) {
  SingleThreadExecutor executor;
  auto held = std::make_shared<int>(0);
  executor.Execute([held] { ++*held; });
  // The lambda passed in is gone once the statement ends, so a copy still kept by the executor
  // would show as a count of 2. The failing job below must let go of its copy as well.
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_THROW(executor.Execute([held] { throw IVException(5); }), IVException);
  EXPECT_EQ(held.use_count(), 1);
}

TEST(SingleThreadExecutor, DestructionEndsTheWorkerWithOrWithoutJobs) {
  { SingleThreadExecutor neverUsed; }
  // Checked at once, without a grace period, so the destructor must not return while the worker is
  // still listed as running.
  EXPECT_FALSE(WorkerIsRunning());
  for (int i = 0; i < 200; ++i) {
    SingleThreadExecutor executor;
    executor.Execute([] {});
  }  // destroyed while the worker is on its way back to wait
  EXPECT_FALSE(WorkerIsRunning());
}

TEST(ExecutorSlot, ExchangeAnswersWhatTheSlotHeld) {
  EXPECT_EQ(ImporterVexel::ExchangeExecutor(nullptr), nullptr);
  auto* executor = new SingleThreadExecutor;
  EXPECT_EQ(ImporterVexel::ExchangeExecutor(executor), nullptr);
  EXPECT_EQ(ImporterVexel::CurrentExecutor(), executor);
  EXPECT_EQ(ImporterVexel::ExchangeExecutor(nullptr), executor);
  EXPECT_EQ(ImporterVexel::CurrentExecutor(), nullptr);
  // Taking the executor out of the slot does not destroy it; whoever receives the pointer has to
  // delete it.
  delete executor;
}

}  // namespace
