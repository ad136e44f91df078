/*
 * Implements a handoff through a single job slot. Execute fills the slot and wakes the worker,
 * WorkerLoop runs the job and empties the slot, and the empty slot tells Execute that result can
 * be read. jobMutex guards job, result and running, while submitMutex, held for the whole of
 * Execute, keeps a second submitter from overwriting them.
 */
#include "executor/SingleThreadExecutor.h"

#include <string>

#include <boost/bind/bind.hpp>
#include <boost/thread/lock_guard.hpp>

#include "common/IVException.h"
#include "marrow/threads/NamedThread.h"
#include "platform/ResultCodes.h"

namespace ImporterVexel {

SingleThreadExecutor::SingleThreadExecutor() : result(0), running(true) {
  // Everything that can fail to allocate comes first: once the worker runs,
  // nothing may throw and leave it running on an executor never constructed.
  thread.reset(new boost::thread);
  const std::string name(kThreadName);
  const boost::function<void()> entry = boost::bind(&SingleThreadExecutor::WorkerLoop, this);
  const boost::function<void()> noHook;
  *thread = marrow::threads::CreateNamedThread(name, entry, marrow::threads::ThreadPriority(3), noHook, noHook);
}

SingleThreadExecutor::~SingleThreadExecutor() {
  {
    boost::lock_guard<boost::recursive_mutex> lock(jobMutex);
    // Set under jobMutex because the worker tests running and starts waiting under the same lock;
    // otherwise the notification could fall between the two and the join would never end.
    running = false;
  }
  workAvailable.notify_all();
  thread->join();
}

void SingleThreadExecutor::Execute(Job submitted) {
  boost::lock_guard<boost::recursive_mutex> submission(submitMutex);
  {
    boost::lock_guard<boost::recursive_mutex> lock(jobMutex);
    job = submitted;
    // A job that succeeds does not touch result, so an earlier failure would be thrown again
    // without this reset.
    result = 0;
  }
  workAvailable.notify_one();
  boost::unique_lock<boost::recursive_mutex> lock(jobMutex);
  while (!job.empty()) workDone.wait(lock);
  if (result != 0) throw IVException(result);
}

void SingleThreadExecutor::WorkerLoop() {
  for (;;) {
    {
      boost::unique_lock<boost::recursive_mutex> lock(jobMutex);
      // A pending job is tested before running, so it still runs during shutdown. After a spurious
      // wakeup the slot is still empty and the outer loop comes back here.
      if (job.empty()) {
        if (!running) return;
        workAvailable.wait(lock);
      }
      if (!job.empty()) {
        try {
          job();
        } catch (const IVException& e) {
          result = e.Code();
        } catch (...) {
          result = result::kGeneralFailure;
        }
        // Clearing comes after result is set, since emptiness is the condition Execute waits for.
        job.clear();
      }
    }
    workDone.notify_all();
  }
}

namespace {
SingleThreadExecutor* gExecutorSlot = nullptr;
}

SingleThreadExecutor* ExchangeExecutor(SingleThreadExecutor* executor) {
  SingleThreadExecutor* previous = gExecutorSlot;
  gExecutorSlot = executor;
  return previous;
}

SingleThreadExecutor* CurrentExecutor() { return gExecutorSlot; }

}  // namespace ImporterVexel
