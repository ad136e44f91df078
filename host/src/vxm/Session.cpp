#include "vxm/Session.h"

#include <algorithm>

#include "platform/ResultCodes.h"
#include "vexelplayer/VexelPlayerControl.h"
#include "vxm/Diagnostics.h"
#include "vxm/Errors.h"

namespace vxm {

void Expect(std::int32_t code, std::int32_t wanted, const std::string& what) {
  if (code == wanted) return;
  throw Failed(what + " failed: result " + std::to_string(code) + " (" + ImporterVexel::result::Describe(code) + ")");
}

Session::Session(const std::string& modulePath, const std::string& moviePath, host::CacheBudget cacheBudget)
    : suites(cacheBudget),
      host(modulePath, suites),
      file((Expect(host.Initialize(), 400, "initialise"), host), moviePath, 1),
      movie(moviePath) {
  ExpectMovie(file.Open(0), "open " + movie);
  ExpectMovie(file.Describe(), "describe " + movie);
}

Session::~Session() {
  file.Close();
  host.Shutdown();
}

void Session::ExpectMovie(std::int32_t code, const std::string& what) const {
  try {
    Expect(code, 0, what);
  } catch (const Failed& refusal) {
    const std::string reason = FirstMovieError(movie);
    if (reason.empty()) throw;
    throw Failed(std::string(refusal.what()) + ": " + reason);
  }
}

std::int32_t Session::FrameCount() const { return std::max(Clip().FrameCount(), 1); }

std::string FirstMovieError(const std::string& movie) {
  for (const auto& d : vexel::control::CheckMovie(movie)) {
    if (d.severity == vexel::control::Diagnostic::Severity::kError) return FormatDiagnostic(d);
  }
  return "";
}

}  // namespace vxm
