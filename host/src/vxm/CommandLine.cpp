/*
 * Declares the commands and options of vxm and parses the arguments into one Invocation. The
 * option helpers bind references to its fields, so parsing writes the values straight into it and
 * untouched fields keep their defaults. ParseCommandLine answers help, version and mistakes itself
 * with an exit status; an empty result tells the caller to run the command named in the
 * Invocation.
 */
#include "vxm/CommandLine.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "vxm/Errors.h"

#ifndef VXM_VERSION
// Used when the build defines no version, so that the string literals below still join.
#define VXM_VERSION "unknown"
#endif

namespace vxm {
namespace {

const char* kExitCodes =
    "\nExit status: 0 done, 1 failed (the module or the engine refused, or a file could not be written),\n"
    "2 a mistake on the command line.";

// The commands that take a movie share this one field, which works because only one command is
// accepted per run.
void AddMovie(CLI::App& command, Invocation& in) {
  command.add_option("MOVIE", in.movie, "the movie file")->required();
}

// An exact size rules out --width and --height, but those two may be given together. The text in
// what starts each help line, so render and sheet can describe the same options differently.
void AddSize(CLI::App& command, SizeOptions& size, const std::string& what) {
  auto* exact = command.add_option("--size", size.size, what + " as WxH, exactly");
  command.add_option("--width", size.width, what + ": this width, the height keeping the aspect ratio")
      ->check(CLI::Range(1, 65535))
      ->excludes(exact);
  command.add_option("--height", size.height, what + ": this height, the width keeping the aspect ratio")
      ->check(CLI::Range(1, 65535))
      ->excludes(exact);
}

// The callback runs only when the option is given; otherwise the budget keeps its initial value.
// It holds a reference to the Invocation, which must therefore live until parsing ends.
void AddCacheBudget(CLI::App& command, Invocation& in) {
  command
      .add_option_function<std::size_t>(
          "--cache-mib", [&in](std::size_t mib) { in.cacheBudget = host::CacheBudget::MiB(mib); },
          "frames the host's frame cache may keep, in MiB (default: " +
              std::to_string(host::CacheBudget::kDefaultMiB) + ", the newest frame only)")
      ->check(CLI::Range(std::size_t(0), host::CacheBudget::kMaxMiB));
}

// Defaults named in these help texts are plain words. The values come from the RenderOptions
// fields, so a changed default has to be changed in both places.
void AddRender(CLI::App& app, Invocation& in) {
  auto* render = app.add_subcommand("render", "frames to PNG files, raw pixels on a pipe, or an animated WebP");
  RenderOptions& r = in.render;
  AddMovie(*render, in);
  auto* frames = render->add_option("--frames", r.frames, "frames to render, such as 0-9,20,30- (default: all)");
  // Declaring the exclusion on one side is enough: CLI11 applies it in both directions.
  render->add_option("--time", r.time, "the one frame shown at this time in seconds (past the end: the last)")
      ->excludes(frames);
  AddSize(*render, r.size, "output size");
  render->add_option("--out", r.out,
                     "a folder (frame_00012.png inside), a pattern such as out/f_%04d.png, one .png file for one "
                     "frame, x.webp for an animated WebP, or - for raw frames on standard output (default: .)");
  render->add_option("--start-number", r.startNumber, "number the files from this, in order (default: frame numbers)")
      ->check(CLI::Range(std::int64_t(0), std::int64_t(1) << 40));
  render->add_option("--background", r.background,
                     "composite over this colour (#rrggbb, #rrggbbaa or a name; default: transparent)");
  render->add_option("--pix-fmt", r.pixFmt, "with --out -: bgra (default) or rgba, straight alpha")
      ->check(CLI::IsMember({"bgra", "rgba"}));
  render->add_option("--png-compression", r.pngCompression, "zlib level of PNG files, 0 to 9 (default: 1, fast)")
      ->check(CLI::Range(0, 9));
  // Kept as a pointer because --transform and --rect are refused unless this flag is present.
  auto* into = render->add_flag("--into", r.into, "render by position into a host buffer instead of the frame cache");
  render->add_option("--transform", r.transform, "with --into: a 3x3 transform a,b,c,d,e,f,g,h,i, rows first")
      ->needs(into);
  render->add_option("--rect", r.rect, "with --into: the destination rectangle L,T,R,B")->needs(into);
  AddCacheBudget(*render, in);
  render->add_flag("-q,--quiet", r.quiet, "print nothing but errors");
  render->footer(kExitCodes);
}

void AddSheet(CLI::App& app, Invocation& in) {
  auto* sheet = app.add_subcommand("sheet", "one PNG contact sheet of evenly spaced frames, labelled");
  SheetOptions& s = in.sheet;
  AddMovie(*sheet, in);
  sheet->add_option("--count", s.count, "frames on the sheet (default: 12)")->check(CLI::Range(1, 10000));
  sheet->add_option("--columns", s.columns, "cells in a row (default: 4)")->check(CLI::Range(1, 1000));
  // Each frame is fitted into the cell keeping its aspect ratio.
  AddSize(*sheet, s.size, "cell size (default: 320 wide)");
  sheet->add_option("--out", s.out, "the PNG file (default: sheet.png)");
  sheet->add_option("--background", s.background, "the sheet's colour (default: #282828)");
  AddCacheBudget(*sheet, in);
  sheet->add_flag("-q,--quiet", s.quiet, "print nothing but errors");
  sheet->footer(kExitCodes);
}

}  // namespace

// Returns an exit status when the program should stop, or nothing when the Invocation is ready to
// run.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, Invocation& in) {
  CLI::App app("vxm: looks at VXM movies through the importer module, as a host would.", "vxm");
  app.set_version_flag("--version", "vxm " VXM_VERSION);
  app.add_option("--module", in.modulePath, "the importer module to load (default: the installed one beside vxm)");
  // Exactly one command has to be given, which the loop that stores its name relies on.
  app.require_subcommand(1);
  app.footer(std::string("Run vxm COMMAND --help for a command's options.") + kExitCodes);

  auto* info = app.add_subcommand("info", "the format as the module describes it, the movie's dialect and name, "
                                          "and its size, frames, rate and duration");
  AddMovie(*info, in);
  info->add_flag("--json", in.json, "the same facts as one JSON object");
  info->footer(kExitCodes);
  auto* check = app.add_subcommand("check", "the engine's diagnosis of a movie: errors, ignored members and what "
                                            "it does not draw, with their place, and notes of what it changed");
  AddMovie(*check, in);
  check->footer("\nExit status: 0 the movie loads (warnings allowed), 1 it has an error, 2 a mistake on the "
                "command line.");
  app.add_subcommand("probe", "the module's resources and its answers to a few selectors")->footer(kExitCodes);
  AddRender(app, in);
  AddSheet(app, in);

  try {
    // Help and version requests arrive as exceptions too. Their types derive from ParseError, so
    // that handler has to come last or it would report them as mistakes.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // A command's own --help shows that command's help.
    const CLI::App* shown = &app;
    // Without arguments, get_subcommands lists the commands that were parsed, not those declared.
    // For "vxm render --help" the loop ends on render; for "vxm --help" it does not run and the
    // main help is shown.
    for (const CLI::App* sub : app.get_subcommands()) shown = sub;
    std::fputs(shown->help().c_str(), stdout);
    return kExitDone;
  } catch (const CLI::CallForVersion&) {
    std::puts("vxm " VXM_VERSION);
    return kExitDone;
  } catch (const CLI::ParseError& e) {
    // No command was recognised, so the first plain word is taken as the mistyped one. In "vxm
    // --module m.so rendr" the value m.so is skipped and rendr is reported. If there is no such
    // word, the general message below is used.
    if (app.get_subcommands().empty()) {
      // Name the word that is not a command rather than ask for one.
      for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--module") {
          // Steps over the option's value; the form --module=m.so is a single word starting with a
          // dash and needs no step.
          ++i;
        } else if (!word.empty() && word[0] != '-') {
          std::fprintf(stderr, "vxm: unknown command '%s' (see vxm --help)\n", word.c_str());
          return kExitUsage;
        }
      }
    }
    const CLI::App* at = &app;
    for (const CLI::App* sub : app.get_subcommands()) at = sub;
    // A mistake inside a command points to that command's help, such as "vxm render --help".
    const std::string name = at == &app ? "vxm" : "vxm " + at->get_name();
    std::fprintf(stderr, "%s: %s (see %s --help)\n", name.c_str(), e.what(), name.c_str());
    return kExitUsage;
  }
  // The stored name is what the caller uses to select the command.
  for (const CLI::App* sub : app.get_subcommands()) in.command = sub->get_name();
  return std::nullopt;
}

}  // namespace vxm
