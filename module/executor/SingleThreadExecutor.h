#pragma once
// Runs jobs one at a time, in order of submission, on one worker thread
// ("ImporterVexelMarshallingThread"). Execute blocks the submitting thread
// until its job has run; a job's failure comes back as IVException with the
// job's code (5 for anything that is not an IVException). There is no queue:
// at most one job is pending or running at any time.
//
// Lock order: submitMutex, then jobMutex. The worker holds jobMutex while a
// job runs. No wait has a time limit. Execute must never be called on the
// worker thread (a job that submits a job would wait for itself).
#include <cstdint>
#include <memory>

#include <boost/function.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

namespace ImporterVexel {

using Job = boost::function<void()>;

class SingleThreadExecutor {
 public:
  SingleThreadExecutor();
  ~SingleThreadExecutor();
  SingleThreadExecutor(const SingleThreadExecutor&) = delete;
  SingleThreadExecutor& operator=(const SingleThreadExecutor&) = delete;

  void Execute(Job submitted);
  // Wakes the threads waiting for their job as a spurious wakeup would; each
  // goes back to waiting until its job has run. For tests of that wait.
  void WakeWaiters() { workDone.notify_all(); }

  static constexpr const char* kThreadName = "ImporterVexelMarshallingThread";

 private:
  void WorkerLoop();

  std::unique_ptr<boost::thread> thread;
  boost::recursive_mutex jobMutex;
  boost::condition_variable_any workAvailable;
  boost::condition_variable_any workDone;
  boost::recursive_mutex submitMutex;
  Job job;
  std::int32_t result;
  bool running;
};

// The module-wide executor slot: stores `executor` and answers what it held.
// Only initialise and shut down call it; it is not synchronised.
SingleThreadExecutor* ExchangeExecutor(SingleThreadExecutor* executor);

// What the slot holds now, for the marshalled operations.
SingleThreadExecutor* CurrentExecutor();

}  // namespace ImporterVexel
