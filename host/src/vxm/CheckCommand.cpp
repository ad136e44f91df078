// vxm check: the engine's diagnosis of a movie, one finding a line.
#include <cstdio>
#include <memory>
#include <string>

#include "diagnostics/EngineDiagnostics.h"
#include "host/MovieOpening.h"
#include "vxm/CommandOptions.h"
#include "vxm/Errors.h"

namespace vxm {
namespace {

std::string Counted(int count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// Quiet, only errors are printed, and no summary: the status says the rest.
int RunCheck(const std::string& movie, bool quiet) {
  using Severity = vexel::diagnostics::Diagnostic::Severity;
  const auto findings = vexel::diagnostics::CheckMovie(movie);
  int errors = 0, warnings = 0, changes = 0;
  for (const auto& d : findings) {
    (d.severity == Severity::kError ? errors : d.severity == Severity::kWarning ? warnings : changes) += 1;
    if (!quiet || d.severity == Severity::kError) std::printf("%s\n", host::FormatFinding(movie, d).c_str());
  }
  if (quiet) return errors > 0 ? kExitFailed : kExitDone;
  if (errors > 0) {
    std::fprintf(stderr, "vxm: %s does not load: %s, %s\n", movie.c_str(), Counted(errors, "error").c_str(),
                 Counted(warnings, "warning").c_str());
    return kExitFailed;
  }
  // Notes are the engine's changes to the document: then it does not load as written.
  const std::string how =
      changes > 0 ? "loads with " + Counted(changes, "change") + " by the engine" : "loads as written";
  std::printf("%s: %s%s\n", movie.c_str(), how.c_str(),
              warnings > 0 ? (", with " + Counted(warnings, "warning")).c_str() : "");
  return kExitDone;
}

}  // namespace

void AddCheckCommand(CLI::App& vxm, Globals& globals) {
  auto movie = std::make_shared<std::string>();
  CLI::App* check = AddCommand(vxm, "check",
                               "the engine's diagnosis of a movie, as FILE:LINE:COLUMN: error|warning|note: ...: "
                               "errors, ignored members and what it does not draw, and notes of what it changed",
                               [&globals, movie] { return RunCheck(*movie, globals.quiet); });
  AddMovie(*check, *movie);
  AddQuiet(*check, globals, "print only the errors, and no summary");
  check->footer("\nExit status: 0 the movie loads (warnings allowed), 1 it has an error, 2 a mistake on the "
                "command line.");
}

}  // namespace vxm
