#pragma once
// Opening a movie through the module, and saying why it did not open, the one
// way vxm and the MLT producer both do it: the module initialised, the file
// opened and described, and on refusal one value that holds the step, the
// module's result and the engine's own diagnosis of the file.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "diagnostics/EngineDiagnostics.h"
#include "host/ImporterHost.h"

namespace host {

// Why a movie did not open.
struct Refusal {
  std::string step;     // what was asked: "initialise", "open FILE", "describe FILE"
  std::int32_t code = 0;  // the module's result
  // The engine's first error about the file, where the engine refuses it.
  std::optional<vexel::diagnostics::Diagnostic> diagnostic;
};

// "open FILE failed: result 5 (the player engine or a host call failed):
// error at 3:14: shape 0: fill has a bad hex digit": the step, the result and
// its meaning, then the diagnosis as FormatDiagnostic words it.
std::string Explain(const Refusal& refusal);

// One finding for people: "error at 3:14: shape 0: fill has a bad hex digit",
// its place and part only where it has them.
std::string FormatDiagnostic(const vexel::diagnostics::Diagnostic& diagnostic);

// The form compilers use and editors jump to: "movie.vxm:3:14: error: shape 3:
// missing fill", or "movie.vxm: error: ..." where the finding has no place.
std::string FormatFinding(const std::string& movie, const vexel::diagnostics::Diagnostic& diagnostic);

// Thrown by the steps below; what() is Explain(refusal()).
class MovieRefused : public std::runtime_error {
 public:
  explicit MovieRefused(Refusal refusal);
  const Refusal& refusal() const { return why; }

 private:
  Refusal why;
};

// Initialises the module; throws MovieRefused unless it answers that it is.
void InitializeModule(ImporterHost& host);

// Opens and describes `file`, the movie at `utf8Path`; throws MovieRefused
// with the engine's diagnosis of the file when the module refuses either.
void OpenMovie(HostFile& file, const std::string& utf8Path);

}  // namespace host
