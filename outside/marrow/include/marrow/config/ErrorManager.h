#pragma once
#include <boost/function.hpp>

#include "marrow/Export.h"

namespace marrow::config {

// The outermost guard of a plug-in request: runs a callable and stops every
// exception that leaves it.
class MARROW_API ErrorManager {
 public:
  enum Status : int { kSucceeded = 0, kFailed = 1 };

  // The process's error manager. With reportFailures set, every stopped
  // exception is also described on standard error.
  static ErrorManager& Get(bool reportFailures);

  // Replaces the process's error manager (for tests); null restores the
  // built-in one. The caller keeps ownership.
  static void Install(ErrorManager* replacement);

  virtual ~ErrorManager();

  // Runs `callable` to completion. Answers kFailed when it threw, kSucceeded
  // otherwise; no exception leaves this call.
  virtual int RunGuarded(boost::function<void()> callable);

};

}  // namespace marrow::config
