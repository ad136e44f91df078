/*
 * Keeps the process-wide alert policy and the log of alert texts, both guarded by one mutex.
 * Raising an alert logs its text before the policy is applied, so a quiet alert is still recorded.
 */
#include "kiln/Alerts.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Kiln {
namespace {

std::mutex gMutex;
// Built on first use, so the environment variable is read once and later changes to it have no
// effect. Its presence alone counts, not its value.
alerts::Policy& CurrentPolicy() {
  static alerts::Policy policy = [] {
    alerts::Policy initial;
    initial.quiet = std::getenv("KILN_ALERTS_QUIET") != nullptr;
    return initial;
  }();
  return policy;
}
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

}  // namespace

bool ThrowAfterUnhandledExceptionAlert(bool& suppress, const std::string& text) {
  std::lock_guard<std::mutex> lock(gMutex);
  const alerts::Policy policy = CurrentPolicy();
  Log().push_back(text);
  if (!policy.quiet) std::fprintf(stderr, "Kiln alert: %s", text.c_str());
  // A policy without suppression leaves the flag as it was; it does not clear it.
  if (policy.suppressFurther) suppress = true;
  return policy.rethrow;
}

namespace alerts {

void SetPolicy(const Policy& policy) {
  std::lock_guard<std::mutex> lock(gMutex);
  CurrentPolicy() = policy;
}

Policy GetPolicy() {
  std::lock_guard<std::mutex> lock(gMutex);
  return CurrentPolicy();
}

std::vector<std::string> Recorded() {
  std::lock_guard<std::mutex> lock(gMutex);
  return Log();
}

void ClearRecorded() {
  std::lock_guard<std::mutex> lock(gMutex);
  Log().clear();
}

}  // namespace alerts
}  // namespace Kiln
