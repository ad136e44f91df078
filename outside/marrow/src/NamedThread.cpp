/*
 * Starts threads that stay listed by full name in a shared registry while they run.
 * CreateNamedThread packs its arguments into a body and waits on a promise; on the new thread,
 * RunNamed registers the name, applies the platform settings, releases the creator and then runs
 * the callbacks. The query functions read the same registry under the same mutex.
 */
#include "marrow/threads/NamedThread.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <future>
#include <memory>

namespace marrow::threads {
namespace {

std::mutex gRegistryMutex;
// Callers hold gRegistryMutex for as long as they use the returned map.
std::map<boost::thread::id, std::string>& Registry() {
  static std::map<boost::thread::id, std::string> registry;
  return registry;
}

// Keeps the calling thread's name in the registry while it lives.
class Registration {
 public:
  explicit Registration(const std::string& name) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    Registry()[boost::this_thread::get_id()] = name;
  }
  ~Registration() {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    Registry().erase(boost::this_thread::get_id());
  }
};

void RunNamed(const std::string& name, ThreadPriority priority, const boost::function<void()>& entry,
              const boost::function<void()>& onStart, const boost::function<void()>& onExit,
              const std::shared_ptr<std::promise<void>>& started) {
  // Declared first so that the entry outlasts the callbacks: onExit can still call
  // CurrentThreadName.
  Registration registration(name);
  SetPlatformThreadName(name);
  SetPlatformThreadPriority(priority);
  // Set after registration, so the creator can rely on the name having been entered, and before
  // onStart, so a slow callback does not hold the creator up.
  started->set_value();
  // Caught here, not left to a destructor: an exception that no handler
  // catches may end the process before any unwinding.
  try {
    if (onStart) onStart();
    entry();
  } catch (...) {
    if (onExit) onExit();
    throw;
  }
  if (onExit) onExit();
}

}  // namespace

boost::thread CreateNamedThread(const std::string& name, boost::function<void()> entry, ThreadPriority priority,
                                const boost::function<void()>& onStart, const boost::function<void()>& onExit) {
  // Shared because boost::function needs a copyable target, while std::promise can only be moved.
  const auto started = std::make_shared<std::promise<void>>();
  std::future<void> registered = started->get_future();
  boost::function<void()> body = [name, priority, entry, onStart, onExit, started] {
    RunNamed(name, priority, entry, onStart, onExit, started);
  };
  boost::thread thread(body);
  registered.wait();
  return thread;
}

std::string CurrentThreadName() {
  std::lock_guard<std::mutex> lock(gRegistryMutex);
  const auto found = Registry().find(boost::this_thread::get_id());
  return found == Registry().end() ? std::string() : found->second;
}

std::vector<std::string> RunningThreadNames() {
  std::lock_guard<std::mutex> lock(gRegistryMutex);
  std::vector<std::string> names;
  for (const auto& entry : Registry()) names.push_back(entry.second);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace marrow::threads
