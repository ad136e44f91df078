#pragma once
// What the commands' files share to declare their options: the way a typed
// option reads its value (parsed and checked when the command line is read,
// so that a mistake is reported before any movie is opened), the options
// more than one command takes, and the way a command's callback ends vxm.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/CacheBudget.h"
#include "vxm/Commands.h"
#include "vxm/Values.h"

namespace vxm {

// The exit codes, as every command's help ends.
extern const char* const kExitCodesFooter;

// A subcommand of `vxm` whose callback is `run`: a status other than 0 ends
// vxm with that status (the command has said why already).
CLI::App* AddCommand(CLI::App& vxm, const std::string& name, const std::string& description,
                     std::function<int()> run);

// An option whose text `parse` turns into `target` (a std::optional, or a
// value with a default) when the command line is read; a refusal of `parse`
// (std::invalid_argument) is the command line's error.
template <class T, class Parse>
CLI::Option* AddParsed(CLI::App& command, const std::string& names, T& target, Parse parse, const std::string& help) {
  return command.add_option_function<std::string>(
      names,
      [&target, parse](const std::string& text) {
        try {
          target = parse(text);
        } catch (const std::invalid_argument& refusal) {
          throw CLI::ValidationError(refusal.what());
        }
      },
      help);
}

// The MOVIE argument: required, and a name the module can take.
void AddMovie(CLI::App& command, std::string& movie);

// -q/--quiet, bound to vxm's own switch so that it may stand before the
// command's name or after it.
void AddQuiet(CLI::App& command, Globals& globals, const std::string& help = "print nothing but errors");

// -s/--size WxH, or -w/--width and/or --height keeping the aspect ratio (no
// -h: that is the help on every command).
struct SizeOptions {
  std::optional<Size> exact;
  std::int32_t width = 0, height = 0;  // 0: not given

  bool Given() const { return exact || width > 0 || height > 0; }
  // The size these options ask for, from the movie's.
  Size For(Size movie) const { return OutputSize(movie, exact.value_or(Size{}), width, height); }
};
void AddSize(CLI::App& command, SizeOptions& size, const std::string& what);

// -b/--background: a colour such as #rrggbb or white.
CLI::Option* AddBackground(CLI::App& command, std::optional<Colour>& colour, const std::string& help);

// --cache-mib N: what the host's frame cache may keep (host::CacheBudget).
void AddCacheBudget(CLI::App& command, host::CacheBudget& budget);

}  // namespace vxm
