#pragma once
// vxm's commands; each answers its exit status and throws vxm::UsageError or
// vxm::Failed for the caller to report.
#include "vxm/Options.h"

namespace vxm {

int RunInfo(const Invocation& in);
int RunCheck(const Invocation& in);
int RunRender(const Invocation& in);
int RunSheet(const Invocation& in);
int RunProbe(const Invocation& in);

}  // namespace vxm
