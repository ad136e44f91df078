#pragma once
#include <string>
#include <vector>

#include "kiln/Export.h"

namespace Kiln {

// Raises an alert for an exception that a plug-in could not handle. Answers
// true when the plug-in is to rethrow the exception. When the alert service's
// policy says so, it sets `suppress`, after which the caller raises no more
// alerts from that site. Every alert is recorded and shown on standard error.
KILN_API bool ThrowAfterUnhandledExceptionAlert(bool& suppress, const std::string& text);

namespace alerts {

// How the alert service answers, the same for every alert until changed.
struct Policy {
  bool rethrow = false;         // the answer of ThrowAfterUnhandledExceptionAlert
  bool suppressFurther = false; // whether it sets the site's suppression flag
  bool quiet = false;           // whether it keeps the text off standard error
};

KILN_API void SetPolicy(const Policy& policy);
KILN_API Policy GetPolicy();
// The texts of the alerts raised so far, oldest first.
KILN_API std::vector<std::string> Recorded();
KILN_API void ClearRecorded();

}  // namespace alerts
}  // namespace Kiln
