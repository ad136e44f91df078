/*
 * Runs callables behind a catch-all and turns whatever they throw into a status code. The
 * installed replacement and the reporting switch are process-wide atomics.
 */
#include "marrow/config/ErrorManager.h"

#include <atomic>
#include <cstdio>
#include <exception>

namespace marrow::config {
namespace {

std::atomic<ErrorManager*> gInstalled{nullptr};
std::atomic<bool> gReportFailures{false};

void Report(const char* what) {
  if (gReportFailures.load(std::memory_order_relaxed)) {
    std::fprintf(stderr, "marrow: guarded run stopped an exception: %s\n", what);
  }
}

}  // namespace

ErrorManager& ErrorManager::Get(bool reportFailures) {
  // The switch only goes on: a later Get(false) leaves reporting enabled.
  if (reportFailures) gReportFailures.store(true, std::memory_order_relaxed);
  // Pairs with the release store in Install, so the replacement's construction is visible here.
  if (ErrorManager* installed = gInstalled.load(std::memory_order_acquire)) return *installed;
  static ErrorManager builtIn;
  return builtIn;
}

void ErrorManager::Install(ErrorManager* replacement) { gInstalled.store(replacement, std::memory_order_release); }

ErrorManager::~ErrorManager() = default;

int ErrorManager::RunGuarded(boost::function<void()> callable) {
  try {
    // An empty callable throws boost::bad_function_call, which also ends as kFailed.
    callable();
    return kSucceeded;
  } catch (const std::exception& e) {
    Report(e.what());
  } catch (...) {
    Report("an exception of unknown type");
  }
  return kFailed;
}

}  // namespace marrow::config
