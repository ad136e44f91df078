// vxm check: the engine's diagnosis of a movie, one finding a line.
#include <cstdio>

#include "vexelplayer/VexelPlayerControl.h"
#include "vxm/Commands.h"
#include "vxm/Diagnostics.h"
#include "vxm/Errors.h"

namespace vxm {

int RunCheck(const Invocation& in) {
  const auto findings = vexel::control::CheckMovie(in.movie);
  int errors = 0, warnings = 0;
  for (const auto& d : findings) {
    (d.severity == vexel::control::Diagnostic::Severity::kError ? errors : warnings) += 1;
    std::printf("%s\n", FormatDiagnostic(d).c_str());
  }
  if (errors > 0) {
    std::fprintf(stderr, "vxm: %s does not load: %d error%s, %d warning%s\n", in.movie.c_str(), errors,
                 errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
    return kExitFailed;
  }
  std::printf("%s: loads as written%s\n", in.movie.c_str(),
              warnings > 0 ? (", with " + std::to_string(warnings) + " warning" + (warnings == 1 ? "" : "s")).c_str()
                           : "");
  return kExitDone;
}

}  // namespace vxm
