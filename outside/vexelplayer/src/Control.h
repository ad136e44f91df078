#pragma once
// The engine's bookkeeping behind every VPW_ call: initialisation, the one
// engine thread, forced failures, the journal and the last error.
#include <initializer_list>
#include <mutex>
#include <string>

#include "vexelplayer/VexelPlayerControl.h"

namespace vexel {

class CallScope {
 public:
  // Checks and records one call. Failed() tells whether it may go on.
  CallScope(const char* name, const void* player, std::initializer_list<std::int64_t> args,
            bool needsEngineThread = true);
  ~CallScope();
  bool Failed() const { return error != 0; }
  std::int32_t Error() const { return error; }
  // Ends the call with `code` (0 is success) and keeps `message` if it failed.
  std::int32_t Finish(std::int32_t code, const std::string& message = std::string());

 private:
  control::CallRecord record;
  std::int32_t error = 0;
};

void MarkInitialized(bool initialized);
void SetLastError(const std::string& message);
void AddLivePlayers(long delta);

}  // namespace vexel
