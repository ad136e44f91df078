// Many host threads on many open files for a bounded time: renders by time and
// into host buffers at mixed sizes, with releases, reopens and closes mixed in.
// Every delivered frame is checked; a watchdog fails the run, showing what each
// thread was doing, if a request does not return.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/ImporterHost.h"
#include "kiln/Alerts.h"
#include "support/Pictures.h"
#include "support/TempMovie.h"
#include "vexelplayer/VexelPlayerControl.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::Picture;
using testsupport::SquareMismatches;

constexpr int kThreads = 8;
constexpr int kFiles = 16;
// Measured from a thread's last progress mark, not from the start of the run.
constexpr auto kStuckAfter = std::chrono::seconds(60);

// atof returns 0 for text that is no number, so such text, like zero or a negative value, falls
// back to 3 seconds.
double Seconds() {
  const char* text = std::getenv("VXM_STRESS_SECONDS");
  const double seconds = text ? std::atof(text) : 3.0;
  return seconds > 0 ? seconds : 3.0;
}

// Readers share it, a writer holds it alone. (Built on a mutex and a condition
// variable: MinGW's std::shared_mutex, over winpthreads' rwlock, does not
// always keep a writer alone under wine.)
class SharedLock {
 public:
  void lock_shared() {
    std::unique_lock<std::mutex> l(mutex);
    // Waits only for an active writer, not for one still waiting, so a steady stream of readers
    // can hold a writer back.
    changed.wait(l, [&] { return !writing; });
    ++readers;
  }
  void unlock_shared() {
    std::lock_guard<std::mutex> l(mutex);
    // A writer can proceed only when the count reaches zero, so earlier departures need no
    // wake-up.
    if (--readers == 0) changed.notify_all();
  }
  void lock() {
    std::unique_lock<std::mutex> l(mutex);
    changed.wait(l, [&] { return !writing && readers == 0; });
    writing = true;
  }
  void unlock() {
    std::lock_guard<std::mutex> l(mutex);
    writing = false;
    // Wakes everyone, since several readers may enter together; a waiting writer checks its
    // condition again.
    changed.notify_all();
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  int readers = 0;
  bool writing = false;
};

// One file as the stress run holds it. Requests share `lock`; close takes it
// alone, as a host never closes a file that another request is using. Release
// and reopen run beside the file's renders, one at a time (`reopening`).
struct StressFile {
  // Declared before the host file, so that it is destroyed after it and the movie on disk outlives
  // its user.
  std::unique_ptr<testsupport::TempMovie> movie;
  std::unique_ptr<host::HostFile> file;
  int width, height, frames;
  SharedLock lock;
  std::mutex reopening;
  // Atomic because a reopen writes it while renders that share the lock read it.
  std::atomic<bool> open{false};
};

// What each thread is doing, for the watchdog's report.
struct ThreadState {
  std::atomic<long> requests{0};
  std::atomic<long> lastProgress{0};  // milliseconds since the start
  // Holds pointers to string literals, so the watchdog can read it at any moment without a lock.
  std::atomic<const char*> doing{"starting"};
  std::atomic<int> file{-1};
};

class Stress : public testing::Test {
 protected:
  void SetUp() override {
    Kiln::alerts::SetPolicy({false, false, true});
    suites = std::make_unique<host::HostSuites>(host::CacheBudget::MiB(8));  // small: the cache evicts as it goes
    suites->SetTicksPerSecond(1000);
    host = std::make_unique<host::ImporterHost>(VXM_MODULE_PATH, *suites);
    ASSERT_EQ(host->Initialize(), 400);
    for (int i = 0; i < kFiles; ++i) {
      auto f = std::make_unique<StressFile>();
      // Widths run from 40 to 72 and heights from 30 to 42, all even, so half size is exact. They
      // repeat after 15 files: file 15 is 40 x 30 again, like file 0.
      f->width = 40 + 8 * (i % 5);
      f->height = 30 + 6 * (i % 3);
      f->frames = 11;
      f->movie = std::make_unique<testsupport::TempMovie>(
          testsupport::MovingSquareMovie(f->width, f->height, f->frames, 10), "stress");
      f->file = std::make_unique<host::HostFile>(*host, f->movie->Path(), i + 1);
      ASSERT_EQ(OpenAndDescribe(*f), 0);
      files.push_back(std::move(f));
    }
  }
  void TearDown() override {
    // The files are built on the host and the host on the suites, so they are taken down in the
    // reverse order.
    for (auto& f : files) f->file.reset();
    EXPECT_EQ(host->Shutdown(), 0);
    host.reset();
    suites.reset();
  }
  std::int32_t OpenAndDescribe(StressFile& f) {
    const std::int32_t opened = f.file->Open();
    // Records the open alone: a file that opens but fails to describe still counts as open.
    f.open = opened == 0;
    return opened != 0 ? opened : f.file->Describe();
  }

  std::unique_ptr<host::HostSuites> suites;
  std::unique_ptr<host::ImporterHost> host;
  std::vector<std::unique_ptr<StressFile>> files;
};

TEST_F(Stress, ManyThreadsManyFilesEveryFrameChecked) {
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Seconds()));
  auto now = [start] {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  };
  // Sized once and never grown, because the atomics inside cannot be moved.
  std::vector<ThreadState> states(kThreads);
  std::atomic<long> framesChecked{0}, wrongFrames{0}, failedRequests{0}, reopens{0}, closes{0};
  std::atomic<bool> done{false};
  std::mutex failuresMutex;
  std::vector<std::string> failures;  // the first few, for the report
  // Counts every failure but keeps text for the first ten only, under the mutex because all
  // workers call it.
  auto fail = [&](const char* what, int file, std::int32_t code) {
    ++failedRequests;
    std::lock_guard<std::mutex> lock(failuresMutex);
    if (failures.size() < 10) {
      failures.push_back(std::string(what) + " on file " + std::to_string(file) + ": " + std::to_string(code) +
                         " (engine: " + vexel::control::LastError() + ")");
    }
  };

  auto worker = [&](int index) {
    // A fixed seed per thread repeats its sequence of random numbers from run to run; how the
    // threads interleave still varies.
    std::mt19937 random(unsigned(index) * 7919u + 1);
    ThreadState& me = states[std::size_t(index)];
    // Called just before a request, so a stuck thread shows the request it is in. Time spent
    // waiting for a file's lock is still reported under the action before it.
    auto progress = [&](const char* what) {
      me.doing = what;
      me.lastProgress = now();
      ++me.requests;
    };
    while (Clock::now() < deadline) {
      const int which = int(random() % kFiles);
      StressFile& f = *files[std::size_t(which)];
      me.file = which;
      // Of 20 values, 0 reopens, 1 closes, 2 to 11 render by time and 12 to 19 render into a
      // buffer.
      const int op = int(random() % 20);
      if (op == 0) {  // release and reopen while the file's frames render
        // The shared lock lets renders go on during the release. Since `open` stays true until the
        // new open returns, a render may arrive in between, and it too must succeed.
        std::shared_lock<SharedLock> shared(f.lock);
        std::lock_guard<std::mutex> one(f.reopening);
        progress("release");
        if (f.open) {
          if (const std::int32_t code = f.file->Release()) fail("release", which, code);
        }
        ++reopens;
        progress("open");
        if (const std::int32_t code = OpenAndDescribe(f)) fail("open", which, code);
        continue;
      }
      if (op == 1) {  // close and open anew
        // Waits until no other thread uses the file and keeps new requests out until it is open
        // again.
        std::unique_lock<SharedLock> alone(f.lock);
        progress("close");
        if (const std::int32_t code = f.file->Close()) fail("close", which, code);
        ++closes;
        progress("open");
        if (const std::int32_t code = OpenAndDescribe(f)) fail("open", which, code);
        continue;
      }
      std::shared_lock<SharedLock> shared(f.lock);
      // A failed open leaves the file closed; it is skipped until a later reopen succeeds.
      if (!f.open) continue;
      const int frame = int(random() % unsigned(f.frames));
      const bool half = random() % 2 == 0;
      const int w = half ? f.width / 2 : f.width, h = half ? f.height / 2 : f.height;
      const double s = half ? 0.5 : 1.0;
      Picture d(w, h);
      if (op < 12) {
        progress("render by time");
        TPixHandle tpix = nullptr;
        // At 1000 ticks per second and 10 frames per second a frame lasts 100 ticks, so the extra
        // 50 asks for its middle: frame 3 is requested at 350.
        const std::int32_t code = f.file->RenderByTime(std::int64_t(frame) * 100 + 50, w, h, tpix);
        if (code != 0) {
          fail("render by time", which, code);
          continue;
        }
        const host::TPix* t = host::HostSuites::Of(tpix);
        // The pixels are copied out before the handle is released, so the check below works on the
        // thread's own copy.
        d = Picture::Copy(t->Row(0), w, h, t->rowBytes);
        suites->Release(tpix);
      } else {
        progress("render into buffer");
        if (const std::int32_t code = f.file->RenderIntoBuffer(frame * 100, 100, d.Bytes(), d.rowBytes, w, h)) {
          fail("render into buffer", which, code);
          continue;
        }
      }
      ++framesChecked;
      // The expected square is scaled with the picture: frame 4 at half size gives
      // (4,2.5)-(9,7.5).
      if (SquareMismatches(d, 2.0 * frame * s, 5 * s, (2.0 * frame + 10) * s, 15 * s, 2.0) != 0) ++wrongFrames;
    }
    // Keeps the watchdog from taking a thread that has ended for one that is stuck.
    me.doing = "finished";
    me.lastProgress = now();
  };

  std::mutex watchMutex;
  std::condition_variable watchWake;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(watchMutex);
    // The wait returns false on each 500 ms timeout, which runs a round of checks, and true once
    // `done` is set, which ends the loop.
    while (!watchWake.wait_for(lock, std::chrono::milliseconds(500), [&] { return done.load(); })) {
      for (int i = 0; i < kThreads; ++i) {
        const ThreadState& s = states[std::size_t(i)];
        if (std::string(s.doing.load()) == "finished") continue;
        if (now() - s.lastProgress.load() < std::chrono::duration_cast<std::chrono::milliseconds>(kStuckAfter).count())
          continue;
        std::fprintf(stderr, "stress: a request did not return; threads:\n");
        for (int k = 0; k < kThreads; ++k) {
          const ThreadState& t = states[std::size_t(k)];
          std::fprintf(stderr, "  thread %d: %s on file %d, %ld requests, last progress at %ld ms\n", k,
                       t.doing.load(), t.file.load(), t.requests.load(), t.lastProgress.load());
        }
        // A thread that never returns could not be joined, so the process ends here instead of
        // hanging in the test.
        std::abort();
      }
    }
  });

  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(worker, i);
  for (auto& t : threads) t.join();
  {
    std::lock_guard<std::mutex> lock(watchMutex);
    // Set under the mutex the watchdog waits with, so the change cannot slip between its check and
    // its sleep and miss the wake-up.
    done = true;
  }
  watchWake.notify_all();
  watchdog.join();

  long requests = 0;
  for (const auto& s : states) requests += s.requests.load();
  std::printf("stress: %d threads, %d files, %ld requests, %ld frames checked, %ld reopens, %ld closes, %.1f s\n",
              kThreads, kFiles, requests, framesChecked.load(), reopens.load(), closes.load(), Seconds());
  for (const auto& failure : failures) std::printf("stress: failed: %s\n", failure.c_str());
  if (!failures.empty()) {
    // The engine's history of the first player that went missing.
    const auto journal = vexel::control::Journal();
    const void* lost = nullptr;
    // Picks the player of the first call that ended with kBadPlayer; the loop below prints at most
    // 61 of its calls.
    for (const auto& call : journal)
      if (call.result == vexel::control::kBadPlayer && !lost) lost = call.player;
    int shown = 0;
    for (const auto& call : journal) {
      if (call.player != lost || shown++ > 60) continue;
      std::printf("stress:   %s", call.call.c_str());
      for (auto a : call.args) std::printf(" %lld", static_cast<long long>(a));
      std::printf(" -> %d\n", call.result);
    }
  }
  EXPECT_EQ(wrongFrames.load(), 0);
  EXPECT_EQ(failedRequests.load(), 0);
  EXPECT_GT(framesChecked.load(), 0);
  EXPECT_EQ(vexel::control::WrongThreadCalls(), 0);
  for (auto& f : files) EXPECT_EQ(f->file->Close(), 0);
  // The cache may still hold frame buffers after the files are closed, so it is emptied before the
  // count of live ones must be zero.
  suites->ClearCache();
  EXPECT_EQ(suites->LiveBuffers(), 0) << "frame buffers were lost";
  EXPECT_EQ(vexel::control::LivePlayers(), 0);
}

}  // namespace
