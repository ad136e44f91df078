/*
 * Opens a movie in a fixed order, each step relying on the one before: module loaded, host
 * initialised, file made, movie opened.
 */
#include "vxm/Session.h"

#include <algorithm>

#include "host/MovieOpening.h"
#include "vxm/Errors.h"

namespace vxm {

void Expect(std::int32_t code, std::int32_t wanted, const std::string& what) {
  if (code == wanted) return;
  throw Failed(host::Explain(host::Refusal{what, code, std::nullopt}));
}

Session::Session(const std::string& modulePath, const std::string& moviePath, host::CacheBudget cacheBudget)
    : suites(cacheBudget), host(modulePath, suites), file(Initialised(host), moviePath, 1) {
  host::OpenMovie(file, moviePath);
}

Session::~Session() {
  // The file goes first, while the host it was made with is still running.
  file.Close();
  host.Shutdown();
}

host::ImporterHost& Session::Initialised(host::ImporterHost& host) {
  host::InitializeModule(host);
  return host;
}

std::int32_t Session::FrameCount() const { return std::max(Clip().FrameCount(), 1); }

}  // namespace vxm
