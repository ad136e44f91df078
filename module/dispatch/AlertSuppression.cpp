/*
 * Holds the single definitions that all users of the flags share.
 */
#include "dispatch/AlertSuppression.h"

namespace ImporterVexel {

bool suppressCreateAlert = false;
bool suppressExceptionAlert = false;
bool suppressOtherAlert = false;

}  // namespace ImporterVexel
