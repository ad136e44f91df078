#include "vxm/CommandLine.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

#include "vxm/CommandOptions.h"
#include "vxm/Commands.h"
#include "vxm/Errors.h"

#ifndef VXM_VERSION
#define VXM_VERSION "unknown"
#endif

namespace vxm {
namespace {

// "vxm render" when the command is known, else "vxm".
std::string Who(const CLI::App& vxm) {
  const auto chosen = vxm.get_subcommands();
  return chosen.empty() ? "vxm" : "vxm " + chosen.front()->get_name();
}

int Mistake(const CLI::App& vxm, const std::string& reason) {
  const std::string who = Who(vxm);
  std::fprintf(stderr, "%s: %s (see %s --help)\n", who.c_str(), reason.c_str(), who.c_str());
  return kExitUsage;
}

// The parser's reason, or a plainer one where the arguments it could not
// place say what went wrong.
std::string Reason(const CLI::App& vxm, const CLI::ParseError& error) {
  if (vxm.get_subcommands().empty()) {
    for (const std::string& word : vxm.remaining(true)) {
      if (!word.empty() && word[0] != '-') return "unknown command '" + word + "'";
    }
  }
  return error.what();
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv) {
  CLI::App vxm("vxm: looks at VXM movies through the importer module, as a host would.", "vxm");
  Globals globals;
  vxm.set_version_flag("--version", "vxm " VXM_VERSION);
  vxm.add_option("--module", globals.modulePath, "the importer module to load (default: the installed one beside vxm)");
  vxm.require_subcommand(1);
  vxm.footer(std::string("Run vxm COMMAND --help for a command's options.") + kExitCodesFooter);
  AddInfoCommand(vxm, globals);
  AddCheckCommand(vxm, globals);
  AddProbeCommand(vxm, globals);
  AddRenderCommand(vxm, globals);
  AddSheetCommand(vxm, globals);

  try {
    vxm.parse(argc, argv);  // and runs the command's callback
    return kExitDone;
  } catch (const CLI::RuntimeError& ended) {
    return ended.get_exit_code();  // the command's own status, its reason said
  } catch (const CLI::Success& done) {
    return vxm.exit(done);  // help (the command's own) or the version
  } catch (const CLI::ParseError& mistake) {
    return Mistake(vxm, Reason(vxm, mistake));
  } catch (const std::invalid_argument& mistake) {
    // UsageError and the value parsers' refusals where a value meets the movie.
    return Mistake(vxm, mistake.what());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vxm: %s\n", failure.what());
    return kExitFailed;
  }
}

}  // namespace vxm
