#pragma once
// Ends the test program with a message when the scope it guards runs longer
// than its limit: a call that hangs inside a library cannot be stopped, only
// reported.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class Watchdog {
 public:
  Watchdog(std::string what, std::chrono::seconds limit) : watching([this, what, limit] {
      std::unique_lock<std::mutex> lock(mutex);
      if (wake.wait_for(lock, limit, [this] { return done; })) return;
      std::fprintf(stderr, "watchdog: %s did not finish within %lld s\n", what.c_str(),
                   static_cast<long long>(limit.count()));
      std::fflush(stderr);
      std::_Exit(EXIT_FAILURE);
    }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    wake.notify_all();
    watching.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  std::thread watching;  // last: it starts once the rest is there
};

}  // namespace testsupport
