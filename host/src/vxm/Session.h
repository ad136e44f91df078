#pragma once
// One movie opened and described through the module, closed again on
// destruction: the host's members come first so that they outlive the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/CacheBudget.h"
#include "host/HostSuites.h"
#include "host/ImporterHost.h"

namespace vxm {

// Throws vxm::Failed naming the request, the module's result and its meaning
// unless `code` is `wanted`.
void Expect(std::int32_t code, std::int32_t wanted, const std::string& what);

class Session {
 public:
  // Initialises the module, opens and describes `movie`; throws
  // host::MovieRefused, with the engine's own reason, when any step fails.
  Session(const std::string& modulePath, const std::string& movie, host::CacheBudget cacheBudget = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  std::int32_t FrameCount() const;  // at least 1
  const host::ClipInfo& Clip() const { return file.Clip(); }
  // The first host tick of `frame`, as the host sends it in a request.
  std::int64_t TimeOf(std::int32_t frame) const { return Clip().TimeOfFrame(frame, suites.TicksPerSecond()); }

  host::HostSuites suites;
  host::ImporterHost host;
  host::HostFile file;

 private:
  // `host` once it is initialised, so that the file is made after that.
  static host::ImporterHost& Initialised(host::ImporterHost& host);
};

}  // namespace vxm
