// vxm: looks at VXM movies through the importer module, as a host would.
#include <cstdio>
#include <exception>

#include "host/ModuleLibrary.h"
#include "vxm/CommandLine.h"
#include "vxm/Commands.h"
#include "vxm/Errors.h"
#include "vxm/Values.h"

int main(int argc, char** argv) {
  vxm::Invocation in;
  in.arguments.assign(argv, argv + argc);
  if (auto status = vxm::ParseCommandLine(argc, argv, in)) return *status;
  try {
    if (in.modulePath.empty()) in.modulePath = host::DefaultModulePath();
    if (!in.movie.empty() && !vxm::IsValidUtf8(in.movie)) {
      // The host hands the module UTF-16 names; these bytes have no such form.
      throw vxm::Failed("cannot open " + vxm::EscapeBytes(in.movie) +
                        ": the file name is not valid UTF-8, and the module takes only Unicode names (rename the file)");
    }
    if (in.command == "info") return vxm::RunInfo(in);
    if (in.command == "check") return vxm::RunCheck(in);
    if (in.command == "render") return vxm::RunRender(in);
    if (in.command == "sheet") return vxm::RunSheet(in);
    return vxm::RunProbe(in);
  } catch (const std::invalid_argument& e) {
    // UsageError and the value parsers' refusals: a mistake on the command line.
    std::fprintf(stderr, "vxm %s: %s (see vxm %s --help)\n", in.command.c_str(), e.what(), in.command.c_str());
    return vxm::kExitUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vxm: %s\n", e.what());
    return vxm::kExitFailed;
  }
}
