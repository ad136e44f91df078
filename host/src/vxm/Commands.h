#pragma once
// vxm's commands. Each command's file adds it to the command line with its
// options and the callback that runs it; a command ends badly by throwing
// vxm::UsageError or vxm::Failed for the command line to report.
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vxm {

// What vxm itself takes, before the command's name or after it.
struct Globals {
  std::vector<std::string> arguments;  // the command line as given, the program first
  std::string modulePath;  // empty: the installed module beside vxm
  bool quiet = false;      // nothing but errors on standard error and what the command is asked for

  // The module to load.
  std::string Module() const;
};

void AddInfoCommand(CLI::App& vxm, Globals& globals);
void AddCheckCommand(CLI::App& vxm, Globals& globals);
void AddRenderCommand(CLI::App& vxm, Globals& globals);
void AddSheetCommand(CLI::App& vxm, Globals& globals);
void AddProbeCommand(CLI::App& vxm, Globals& globals);

}  // namespace vxm
