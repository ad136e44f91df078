// vxm probe: the module's resources and its answers to a few selectors.
#include <cstdio>
#include <string>

#include "host/ImporterHost.h"
#include "platform/ResultCodes.h"
#include "vxm/CommandOptions.h"

namespace vxm {
namespace {

int RunProbe(const Globals& globals) {
  // Declared before the host, which is built with it, so that it is destroyed after the host.
  host::HostSuites suites;
  host::ImporterHost host(globals.Module(), suites);
  std::printf("module: %s\n", host.ModulePath().c_str());
  for (const auto& r : host.Resources()) {
    std::printf("resource %-4s %5u (language %u, code page %u):", r.type.c_str(), r.id, r.language, r.codePage);
    for (auto b : r.bytes) std::printf(" %02X", b);
    std::printf("\n");
  }
  for (std::int32_t selector : {2, 25, 28, 36, 58}) {
    // Both pointers are null, so a selector gets no data. Its code is only printed: whatever the
    // module answers, the command returns 0.
    const std::int32_t code = host.Call(selector, nullptr, nullptr);
    std::printf("selector %2d -> %d (%s)\n", selector, code, ImporterVexel::result::Describe(code));
  }
  return 0;
}

}  // namespace

// The callback holds globals by reference, so that object must live until the command has run.
void AddProbeCommand(CLI::App& vxm, Globals& globals) {
  AddCommand(vxm, "probe", "the module's resources and its answers to a few selectors",
             [&globals] { return RunProbe(globals); });
}

}  // namespace vxm
