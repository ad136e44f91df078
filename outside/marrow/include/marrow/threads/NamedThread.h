#pragma once
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/thread/thread.hpp>

#include "marrow/Export.h"

namespace marrow::threads {

// Scheduling priority of a named thread. kNormal (3) leaves the platform's
// default; the others map onto the platform's relative priorities where the
// process may change them, and are ignored where it may not.
enum class ThreadPriority : int {
  kIdle = 0,
  kLowest = 1,
  kBelowNormal = 2,
  kNormal = 3,
  kAboveNormal = 4,
  kHighest = 5,
};

// Starts a thread that runs, in order: `onStart` (if not empty), `entry`, and
// `onExit` (if not empty, also when `onStart` or `entry` threw; the exception
// then goes on and ends the process, as any that leaves a thread does). The
// thread carries `name`
// for the platform's tools (Linux keeps only its first 15 bytes) and in
// marrow's registry in full for as long as it runs. Answers the running,
// joinable thread once the thread has registered its name.
MARROW_API boost::thread CreateNamedThread(const std::string& name, boost::function<void()> entry,
                                           ThreadPriority priority, const boost::function<void()>& onStart,
                                           const boost::function<void()>& onExit);

// The full name of the calling thread, or empty for a thread not made here.
MARROW_API std::string CurrentThreadName();

// The full names of the named threads that are running now.
MARROW_API std::vector<std::string> RunningThreadNames();

// Gives the calling thread `name` in the platform's own tools.
void SetPlatformThreadName(const std::string& name);
void SetPlatformThreadPriority(ThreadPriority priority);

}  // namespace marrow::threads
