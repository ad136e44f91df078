// A task run beside the calling thread, for work on data both only read.
#pragma once

#include <exception>
#include <system_error>
#include <thread>

namespace vexel {

// A task run on a thread of its own from construction (here, where the
// system has no thread to give); Join() waits for it and throws what it
// threw. Left without Join() (this thread threw first), it is waited for
// and what it threw is dropped.
class Beside {
 public:
  template <typename Task>
  explicit Beside(Task task) {
    auto run = [this, task]() {
      try {
        task();
      } catch (...) {
        failure = std::current_exception();
      }
    };
    try {
      thread = std::thread(run);
    } catch (const std::system_error&) {
      run();
    }
  }
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;
  ~Beside() {
    if (thread.joinable()) thread.join();
  }
  void Join() {
    if (thread.joinable()) thread.join();
    if (failure) std::rethrow_exception(failure);
  }

 private:
  std::exception_ptr failure;
  std::thread thread;
};

}  // namespace vexel
