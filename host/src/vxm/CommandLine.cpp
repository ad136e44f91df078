#include "vxm/CommandLine.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <exception>
#include <optional>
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

bool IsOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// "--frames" of "--frames=3", "-x" of "-x3".
std::string OptionName(const std::string& word) {
  if (word.rfind("--", 0) == 0) return word.substr(0, word.find('='));
  return word.substr(0, 2);
}

// An unknown option, named, and the command that takes it where another does.
std::string UnknownOption(const CLI::App& vxm, const std::string& word) {
  const std::string name = OptionName(word);
  std::string reason = "unknown option " + name;
  const auto chosen = vxm.get_subcommands();
  for (const CLI::App* command : vxm.get_subcommands({})) {
    if (!chosen.empty() && command == chosen.front()) continue;
    if (command->get_option_no_throw(name) != nullptr) return reason + " (an option of vxm " + command->get_name() + ")";
  }
  return reason;
}

// The parser's reason, or a plainer one where the arguments it could not
// place say what went wrong: a word where the command's name belongs, or an
// option no one takes.
std::string Reason(const CLI::App& vxm, const CLI::ParseError& error) {
  const auto unplaced = vxm.remaining(true);
  if (vxm.get_subcommands().empty()) {
    for (const std::string& word : unplaced) {
      if (!IsOption(word)) return "unknown command '" + word + "'";
    }
  }
  for (const std::string& word : unplaced) {
    if (IsOption(word)) return UnknownOption(vxm, word);
  }
  return error.what();
}

// -h is the help and nothing else: a value after it (a height, as some
// converters spell it) or any other word left over is a mistake, not a
// request for the help.
std::optional<std::string> HelpMistake(const CLI::App& vxm) {
  const auto unplaced = vxm.remaining(true);
  if (unplaced.empty()) return std::nullopt;
  const std::string& word = unplaced.front();
  if (IsOption(word) && !std::isdigit(static_cast<unsigned char>(word[1]))) return UnknownOption(vxm, word);
  const bool number = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
  return "-h and --help show the help and take no value, not '" + word + "'" +
         (number ? " (for a height, --height " + word + ")" : "");
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv) {
  CLI::App vxm("vxm: looks at VXM movies through the importer module, as a host would.", "vxm");
  Globals globals;
  globals.arguments.assign(argv, argv + argc);
  vxm.set_version_flag("--version", "vxm " VXM_VERSION);
  // vxm's own options stand before the command's name or after it.
  vxm.add_option("--module", globals.modulePath, "the importer module to load (default: the installed one beside vxm)");
  AddQuiet(vxm, globals, "print nothing but errors (render, sheet, check)");
  vxm.fallthrough();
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
  } catch (const CLI::CallForHelp& help) {
    if (const auto mistake = HelpMistake(vxm)) return Mistake(vxm, *mistake);
    return vxm.exit(help);  // the chosen command's own help
  } catch (const CLI::Success& done) {
    return vxm.exit(done);  // the version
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
