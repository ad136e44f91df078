// vxm check: the engine's diagnosis of a movie, one finding a line.
#include <cstdio>
#include <string>

#include "diagnostics/EngineDiagnostics.h"
#include "host/MovieOpening.h"
#include "vxm/Commands.h"
#include "vxm/Errors.h"

namespace vxm {

namespace {

std::string Counted(int count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

}  // namespace

int RunCheck(const Invocation& in) {
  using Severity = vexel::diagnostics::Diagnostic::Severity;
  const auto findings = vexel::diagnostics::CheckMovie(in.movie);
  int errors = 0, warnings = 0, changes = 0;
  for (const auto& d : findings) {
    (d.severity == Severity::kError ? errors : d.severity == Severity::kWarning ? warnings : changes) += 1;
    std::printf("%s\n", host::FormatDiagnostic(d).c_str());
  }
  if (errors > 0) {
    std::fprintf(stderr, "vxm: %s does not load: %s, %s\n", in.movie.c_str(), Counted(errors, "error").c_str(),
                 Counted(warnings, "warning").c_str());
    return kExitFailed;
  }
  // Notes are the engine's changes to the document: then it does not load as written.
  const std::string how =
      changes > 0 ? "loads with " + Counted(changes, "change") + " by the engine" : "loads as written";
  std::printf("%s: %s%s\n", in.movie.c_str(), how.c_str(),
              warnings > 0 ? (", with " + Counted(warnings, "warning")).c_str() : "");
  return kExitDone;
}

}  // namespace vxm
