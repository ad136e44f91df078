/*
 * Registers subcommands and the options they share with CLI11, which writes parsed values through
 * references into variables the caller owns, so those variables must outlive the parsing. Ranges,
 * forms and clashes are checked during parsing, and a command's non-zero status leaves its
 * callback as an exception.
 */
#include "vxm/CommandOptions.h"

#include <utility>

#include "host/ModuleLibrary.h"
#include "vxm/Errors.h"

namespace vxm {

const char* const kExitCodesFooter =
    "\nExit status: 0 done, 1 failed (the module or the engine refused, or a file could not be written),\n"
    "2 a mistake on the command line.";

std::string Globals::Module() const { return modulePath.empty() ? host::DefaultModulePath() : modulePath; }

CLI::App* AddCommand(CLI::App& vxm, const std::string& name, const std::string& description,
                     std::function<int()> run) {
  CLI::App* command = vxm.add_subcommand(name, description);
  // Status 0 returns normally, so CLI11 finishes the parse as usual; 1 or 2 is thrown and carries
  // the number out.
  command->callback([run = std::move(run)] {
    // CLI11's way out of a callback with a status of one's own.
    if (const int status = run(); status != kExitDone) throw CLI::RuntimeError(status);
  });
  command->footer(kExitCodesFooter);
  return command;
}

void AddMovie(CLI::App& command, std::string& movie) {
  // The check throws Failed rather than a CLI11 error, because the command line is well formed and
  // the file is what cannot be used: exit 1, not 2. The bytes are escaped so that the message
  // stays printable.
  command.add_option("MOVIE", movie, "the movie file")->required()->each([](const std::string& name) {
    // The host hands the module UTF-16 names; these bytes have no such form.
    if (!IsValidUtf8(name)) {
      throw Failed("cannot open " + EscapeBytes(name) +
                   ": the file name is not valid UTF-8, and the module takes only Unicode names (rename the file)");
    }
  });
}

void AddQuiet(CLI::App& command, Globals& globals, const std::string& help) {
  command.add_flag("-q,--quiet", globals.quiet, help);
}

void AddSize(CLI::App& command, SizeOptions& size, const std::string& what) {
  auto* exact = AddParsed(command, "-s,--size", size.exact, ParseSize, what + " as WxH")->type_name("WxH");
  // Width and height may be given together, but either one clashes with --size. The range starts
  // at 1, which leaves 0 free to mean "not given" in SizeOptions.
  command.add_option("-w,--width", size.width, what + ": this width, the height keeping the aspect ratio")
      ->check(CLI::Range(1, 65535))
      ->excludes(exact);
  command.add_option("--height", size.height, what + ": this height, the width keeping the aspect ratio")
      ->check(CLI::Range(1, 65535))
      ->excludes(exact);
}

CLI::Option* AddBackground(CLI::App& command, std::optional<Colour>& colour, const std::string& help) {
  return AddParsed(command, "-b,--background", colour, ParseColour, help)->type_name("COLOUR");
}

void AddCacheBudget(CLI::App& command, host::CacheBudget& budget) {
  command
      .add_option_function<std::size_t>(
          "--cache-mib", [&budget](std::size_t mib) { budget = host::CacheBudget::MiB(mib); },
          "frames the host's frame cache may keep, in MiB (default: " +
              std::to_string(host::CacheBudget::kDefaultMiB) + ", the newest frame only)")
      ->check(CLI::Range(std::size_t(0), host::CacheBudget::kMaxMiB));
}

}  // namespace vxm
