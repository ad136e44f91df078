#include <pthread.h>

#include "marrow/threads/NamedThread.h"

namespace marrow::threads {

void SetPlatformThreadName(const std::string& name) {
  // Linux refuses names longer than 15 bytes outright, so keep what fits.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

void SetPlatformThreadPriority(ThreadPriority priority) {
  // Under the default time-sharing policy an unprivileged process has no
  // per-thread priorities to choose from; every value runs as normal.
  (void)priority;
}

}  // namespace marrow::threads
