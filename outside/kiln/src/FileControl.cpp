// The test hooks of Kiln::File, shared by every platform's implementation.
#include <atomic>
#include <mutex>

#include "FileControl.h"

namespace Kiln {
namespace {
std::mutex gMutex;
File::CreateCall gLast;
std::atomic<int> gFailures{0};
std::atomic<long> gOpenFiles{0};
}  // namespace

namespace file_control {

bool RecordCreate(const File::CreateCall& call) {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gLast = call;
  }
  int pending = gFailures.load();
  // A failed exchange reloads `pending`, so the loop ends once this call has taken one failure or
  // none is left. After FailNextCreates(2), two calls see 2 and 1 and answer true; the third sees
  // 0 and answers false.
  while (pending > 0 && !gFailures.compare_exchange_weak(pending, pending - 1)) {
  }
  return pending > 0;
}

void CountOpen(long delta) { gOpenFiles.fetch_add(delta); }

}  // namespace file_control

long File::OpenCount() { return gOpenFiles.load(); }

File::CreateCall File::LastCreate() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gLast;
}

void File::FailNextCreates(int count) { gFailures.store(count); }

}  // namespace Kiln
