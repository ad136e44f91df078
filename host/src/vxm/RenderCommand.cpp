// vxm render: frames of a movie to files, a pipe or an animation.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vxm/CommandOptions.h"
#include "vxm/Errors.h"
#include "vxm/Files.h"
#include "vxm/FramePipeline.h"
#include "vxm/FrameRenderer.h"
#include "vxm/FrameSink.h"
#include "vxm/PngFile.h"
#include "vxm/Progress.h"
#include "vxm/RenderWorkers.h"
#include "vxm/Session.h"

namespace vxm {
namespace {

// An optional field keeps "not given" apart from a value that was typed: CheckOutputOptions
// refuses a misplaced option only when it is set, and RunRender fills in the defaults after that
// check.
struct RenderOptions {
  std::string movie;
  std::optional<FrameList> frames;
  struct Time {
    std::string text;  // as typed, for messages
    Seconds seconds;
  };
  std::optional<Time> time;
  SizeOptions size;
  std::optional<Fit> fit;  // with --size: contain when not given
  std::string out;         // empty: a folder named after the movie
  std::string format;      // with --out -: "raw" (default) or "png"
  int jobs = 0;            // worker processes; 0: the processors, at most 8
  std::optional<std::int64_t> startNumber;
  std::optional<Colour> background;
  std::optional<ChannelOrder> pixFmt;  // with --out -
  std::optional<int> pngCompression;
  bool into = false;
  std::optional<std::vector<float>> transform;
  host::CacheBudget cacheBudget;  // each frame is asked for once: the default keeps only the newest
  std::optional<std::vector<std::int32_t>> rect;
};

ChannelOrder ParseChannelOrder(const std::string& text) {
  if (text == "bgra") return ChannelOrder::kBgra;
  if (text == "rgba") return ChannelOrder::kRgba;
  throw std::invalid_argument("--pix-fmt wants bgra or rgba, not '" + text + "'");
}

// Options that make sense only for some outputs, refused for the others.
void CheckOutputOptions(const RenderOptions& r, const OutputTarget& target) {
  // RunRender has already turned raw output with --format png into kPngStream, so --pix-fmt is
  // refused for that stream as well.
  if (r.pixFmt && target.kind != OutputTarget::Kind::kRaw) {
    throw UsageError("--pix-fmt applies only to raw frames on standard output (--out -)");
  }
  if (!r.format.empty() && !target.ToStandardOutput()) {
    throw UsageError("--format applies only to frames on standard output (--out -); files take theirs from the name");
  }
  if (r.pngCompression && !target.WritesPngFiles() && target.kind != OutputTarget::Kind::kPngStream) {
    throw UsageError("--png-compression applies only to PNG files");
  }
  if (r.startNumber && target.kind != OutputTarget::Kind::kFolder && target.kind != OutputTarget::Kind::kPattern) {
    throw UsageError("--start-number applies only to a folder or a file-name pattern");
  }
  // With either option the renderer is handed the destination rectangle and not the size, so a
  // size would be silently ignored.
  if ((r.transform || r.rect) && r.size.Given()) {
    throw UsageError("--size, --width and --height do not apply with --transform or --rect: the rectangle is the size");
  }
  // Bars, cuts and stretching only arise in a box with both sides fixed; with one side given, the
  // other follows the movie and leaves nothing to fit.
  if (r.fit && !r.size.exact && (r.size.width == 0 || r.size.height == 0)) {
    throw UsageError("--fit applies only to --size (or --width with --height): one side alone keeps the aspect ratio");
  }
}

// Three cases: --time yields exactly one frame, neither option yields every frame from 0, and
// otherwise the --frames list is expanded against the frame count. Session::FrameCount is at least
// 1, so `last` is never negative.
std::vector<std::int32_t> FramesToRender(const RenderOptions& r, const Session& s, bool quiet) {
  const std::int32_t last = s.FrameCount() - 1;
  if (r.time) {
    const std::int64_t ticks = Ticks(r.time->seconds, s.suites.TicksPerSecond());
    std::int32_t frame = s.Clip().FrameAtTime(ticks, s.suites.TicksPerSecond());
    // A time past the end is a note, not an error: in a movie of 100 frames, a time that lands on
    // frame 250 renders frame 99.
    if (frame > last) {
      if (!quiet) {
        std::fprintf(stderr, "vxm: --time %s is past the movie's end: rendering its last frame, %d\n",
                     r.time->text.c_str(), last);
      }
      frame = last;
    }
    return {frame < 0 ? 0 : frame};
  }
  if (!r.frames) {
    std::vector<std::int32_t> all;
    for (std::int32_t f = 0; f <= last; ++f) all.push_back(f);
    return all;
  }
  return ExpandFrames(*r.frames, s.FrameCount());
}

// A word for a shell as it is, or in single quotes.
std::string Quoted(const std::string& word) {
  // An empty word counts as not plain, so it comes out as '' and is not lost from the command
  // line.
  const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789_./-=:,@+%") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The refusal of an output name vxm does not write, with the command that
// makes it through ffmpeg: this command line with --out - in place of the name.
[[noreturn]] void RefuseOutputName(const Globals& globals, const OutputTarget& target, const host::ClipInfo& clip,
                                   Size size) {
  std::string command;
  bool quiet = false;
  const auto& args = globals.arguments;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    // The name is the next argument here, so both are dropped; the forms with the name attached,
    // --out=NAME and -oNAME, are one argument and are dropped below.
    if (a == "-o" || a == "--out") {
      ++k;
      continue;
    }
    if (a.rfind("--out=", 0) == 0 || (a.rfind("-o", 0) == 0 && a.size() > 2 && a[2] != '-')) continue;
    quiet = quiet || a == "-q" || a == "--quiet";
    command += (command.empty() ? "" : " ") + Quoted(a);
  }
  // --out - takes the place of the dropped name, and -q is added only if the arguments did not
  // already have it.
  command += quiet ? " --out -" : " --out - -q";
  command += " | ffmpeg -f rawvideo -pix_fmt bgra -s " + std::to_string(size.width) + "x" +
             std::to_string(size.height) + " -r " + RateForFfmpeg(clip) + " -i - " + Quoted(target.path);
  const std::string what = target.extension.empty() ? "a pattern without .png" : target.extension + " files";
  throw UsageError("--out " + target.path + ": vxm writes PNG files (a folder, NAME.png or a pattern such as " +
                   "f_%04d.png), animated WebP (.webp) or frames on standard output (-), not " + what +
                   "; for video, pipe raw frames to ffmpeg: " + command);
}

// A folder that already holds frame files this render does not replace
// would mix two renders: said on standard error.
void WarnOfOtherFrames(const OutputTarget& target, const std::vector<FrameSlot>& slots) {
  // The error code keeps the file system calls that take it from throwing: a folder that is
  // missing or cannot be listed gives no warning, and the render goes on.
  std::error_code error;
  if (target.kind != OutputTarget::Kind::kFolder || !std::filesystem::is_directory(target.path, error)) return;
  std::set<std::string> written;
  // Bare file names are collected because the directory loop below compares bare names too.
  for (const FrameSlot& slot : slots) written.insert(std::filesystem::path(target.FileFor(slot.number)).filename().string());
  std::size_t others = 0;
  for (auto it = std::filesystem::directory_iterator(target.path, error); !error && it != std::filesystem::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The prefix and the ending take 10 characters together, so a longer name has something
    // between them: frame_.png is not counted, frame_7.png is.
    if (name.rfind("frame_", 0) == 0 && name.size() > 10 && name.substr(name.size() - 4) == ".png" && !written.count(name)) {
      ++others;
    }
  }
  if (others > 0) {
    std::fprintf(stderr, "vxm: %s already holds %s that this render does not replace\n", target.path.c_str(),
                 Count(others, "other frame file").c_str());
  }
}

// Runs in the first process and again in each worker, which parses the same command line and so
// builds the same slots for itself. The shared part settles target, frames and sink; after that a
// worker draws its share and returns, while the first process commits the frames, either its own
// or the workers', and prints the summary.
int RunRender(const Globals& globals, const RenderOptions& r) {
  const std::optional<WorkerRole> worker = WorkerRoleFromEnvironment();
  // Workers stay silent so that a message about the command line or the movie appears once, from
  // the first process.
  const bool quiet = globals.quiet || worker.has_value();
  SinkSettings settings;
  // The added slash makes the default name a folder whether or not it exists yet.
  settings.target = ParseOutputTarget(r.out.empty() ? DefaultOutputFolder(r.movie) + "/" : r.out);
  // This must come before CheckOutputOptions, which tells raw frames from a PNG stream by the kind
  // alone.
  if (settings.target.kind == OutputTarget::Kind::kRaw && r.format == "png") {
    settings.target.kind = OutputTarget::Kind::kPngStream;
  }
  CheckOutputOptions(r, settings.target);
  settings.background = r.background;
  settings.rawOrder = r.pixFmt.value_or(ChannelOrder::kBgra);
  settings.pngCompression = r.pngCompression.value_or(kDefaultPngCompression);
  // Workers take the first process's id from their role, so one render has the same run value in
  // all its processes.
  settings.run = worker ? worker->run : long(getpid());
  const Fit fit = r.fit.value_or(Fit::kContain);
  float transform[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (r.transform) {
    // The nine values are read rows first: k = 5 goes to row 1, column 2.
    for (std::size_t k = 0; k < 9; ++k) transform[k / 3][k % 3] = (*r.transform)[k];
  }

  // Held in an optional so that the first process can close the movie before it starts workers.
  std::optional<Session> session;
  session.emplace(globals.Module(), r.movie, r.cacheBudget);
  std::vector<std::int32_t> frames = FramesToRender(r, *session, quiet);
  const host::ClipInfo clip = session->Clip();
  const Size size = r.size.For(Size{clip.width, clip.height});
  // Refused only now because the suggested ffmpeg command needs the movie's frame rate and the
  // final size.
  if (settings.target.kind == OutputTarget::Kind::kUnsupported) RefuseOutputName(globals, settings.target, clip, size);
  CheckPixelBudget(size.width, size.height, "the frame");
  // With --start-number each entry gets a number of its own, so --frames 5,3,5 stays three files;
  // without it the second 5 would name the same file, and the list becomes 5,3.
  if (settings.target.NumberedFiles() && !r.startNumber) {
    // A frame asked for twice names one file: drawn and written once.
    std::set<std::int32_t> seen;
    frames.erase(std::remove_if(frames.begin(), frames.end(), [&](std::int32_t f) { return !seen.insert(f).second; }),
                 frames.end());
  }
  if (settings.target.kind == OutputTarget::Kind::kFile && frames.size() != 1) {
    throw UsageError("--out " + r.out + " names one file, but " + std::to_string(frames.size()) +
                     " frames are asked for: give a folder or a pattern such as frame_%04d.png");
  }
  settings.clip = clip;
  std::unique_ptr<FrameSink> sink = MakeSink(settings);
  const bool transformed = r.transform || r.rect;
  // Left, top, right and bottom; with --transform alone the destination is the whole clip.
  std::int32_t into[4] = {0, 0, clip.width, clip.height};
  if (r.rect) std::copy(r.rect->begin(), r.rect->end(), into);

  std::vector<FrameSlot> slots(frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    // The index is the place in this render, which decides the worker and the order of commits;
    // the number names the file. Frames 10,20 with --start-number 1 give index 0, frame 10, number
    // 1 and index 1, frame 20, number 2.
    slots[k] = FrameSlot{std::int64_t(k), frames[k], r.startNumber ? *r.startNumber + std::int64_t(k) : frames[k]};
  }
  if (!quiet) WarnOfOtherFrames(settings.target, slots);
  // A worker keeps the count from its role instead of working it out again: it picks its slots by
  // index modulo that count, and the first process reads the outcomes back by the same rule.
  const int jobs = worker ? worker->count : WorkerCount(r.jobs, slots.size());
  interrupt::Install();
  // The guard is given the addresses of two locals, so it is cleared with null pointers on the way
  // out, both for a worker and for the first process.
  interrupt::GuardFrames(&settings.target, &frames, r.startNumber, settings.run, worker ? worker->index : 0,
                         worker ? worker->count : 1);
  std::optional<FrameRenderer> renderer;
  if (jobs > 1 && !worker) {
    session.reset();  // the workers open their own
  } else {
    // Made only where frames are drawn; in a first process with workers it stays empty, and `draw`
    // is not called there.
    renderer.emplace(*session);
  }
  auto draw = [&](const FrameSlot& slot) {
    return transformed ? renderer->Transformed(slot.frame, transform, into)
                       : renderer->Fitted(slot.frame, size, fit, r.into);
  };
  // A worker neither commits nor finishes the sink. A frame that fails travels to the first
  // process as an outcome, so the worker itself still returns kExitDone.
  if (worker) {
    RunWorkerShare(*worker, slots, draw, *sink);
    interrupt::GuardFrames(nullptr, nullptr, std::nullopt, 0, 0, 1);
    return kExitDone;
  }

  Progress progress(int(slots.size()), globals.quiet);
  std::optional<Outcome> failure;
  // Called once for each outcome in slot order; returning false ends the render, and the reason
  // waits in `failure` until the workers are stopped.
  auto commit = [&](Outcome&& o) {
    if (o.kind == Outcome::Kind::kEncoded) {
      try {
        sink->Commit(o.encoded, o.slot);
        // Reported after the commit has succeeded, as a count: committing index 4 means 5 frames
        // are done.
        interrupt::FramesCommitted(o.slot.index + 1);
        progress.Step(int(o.slot.index + 1));
        return true;
      } catch (const std::exception& e) {
        // A failed commit gives up its encoded frame and becomes a failed outcome, so it takes the
        // same path below as a frame that could not be drawn.
        sink->Discard(o.encoded);
        o.kind = Outcome::Kind::kFailed;
        o.message = e.what();
      }
    }
    failure = std::move(o);
    return false;
  };
  if (jobs > 1) {
    RunWorkers(globals.arguments, jobs, settings.run, slots, *sink, commit);
  } else {
    DrawAndEncode(slots, draw, *sink, commit);
  }
  interrupt::GuardFrames(nullptr, nullptr, std::nullopt, 0, 0, 1);
  // Thrown only after the workers have ended and the guard is cleared; a failed render therefore
  // never reaches Finish or the summary.
  if (failure) Rethrow(*failure);
  const std::string summary = sink->Finish(frames.size());
  // Standard output may be the frames' pipe; the summary never goes there.
  if (!globals.quiet) std::fprintf(settings.target.ToStandardOutput() ? stderr : stdout, "%s\n", summary.c_str());
  return kExitDone;
}

}  // namespace

void AddRenderCommand(CLI::App& vxm, Globals& globals) {
  // The options must outlive this function, because the parser writes into them and the callback
  // reads them later; the callback's copy of the shared pointer keeps them alive.
  auto options = std::make_shared<RenderOptions>();
  RenderOptions& r = *options;
  CLI::App* render = AddCommand(vxm, "render", "frames to PNG files, raw pixels on a pipe, or an animated WebP",
                                [&globals, options] { return RunRender(globals, *options); });
  AddMovie(*render, r.movie);
  // The option is kept so that --time can exclude it; FramesToRender would otherwise ignore the
  // list without a word.
  auto* frames = AddParsed(*render, "-f,--frames", r.frames, ParseFrames,
                           "frames to render, such as 0-9,20,30- (default: all)")
                     ->type_name("LIST");
  AddParsed(*render, "--time", r.time,
            [](const std::string& text) { return RenderOptions::Time{text, ParseTime(text)}; },
            "the one frame shown at this time in seconds (past the end: the last)")
      ->type_name("SECONDS")
      ->excludes(frames);
  AddSize(*render, r.size, "output size");
  AddCacheBudget(*render, r.cacheBudget);
  AddParsed(*render, "--fit", r.fit, ParseFit,
            "how --size of another aspect ratio is filled: contain (default, as melt does: the whole frame "
            "undistorted, transparent bars), cover (filled, the overflow cut) or stretch")
      ->type_name("MODE");
  render->add_option("-o,--out", r.out,
                     "by its name: a folder (a name ending in /, an existing folder or a name without an extension; "
                     "frame_00012.png inside), a pattern such as out/f_%04d.png, one .png file for one frame, x.webp "
                     "for an animated WebP, or - for frames on standard output (default: a folder named after the "
                     "movie)");
  render->add_option("--format", r.format, "with --out -: raw (default) frames or png files one after another")
      ->check(CLI::IsMember({"raw", "png"}));
  // The range starts at 1, so the 0 that asks WorkerCount to choose can only come from leaving the
  // option out.
  render->add_option("-j,--jobs", r.jobs, "worker processes, each drawing its share of the frames (default: the "
                                          "processors, at most 8); the output is the same for any number")
      ->check(CLI::Range(1, 64));
  render->add_option("--start-number", r.startNumber, "number the files from this, in order (default: frame numbers)")
      ->check(CLI::Range(std::int64_t(0), std::int64_t(1) << 40));
  AddBackground(*render, r.background,
                "composite over this colour (#rrggbb, #rrggbbaa or a name; default: transparent)");
  AddParsed(*render, "--pix-fmt", r.pixFmt, ParseChannelOrder, "with --out -: bgra (default) or rgba, straight alpha")
      ->type_name("ORDER");
  render->add_option("--png-compression", r.pngCompression, "zlib level of PNG files, 0 to 9 (default: 1, fast)")
      ->check(CLI::Range(0, 9));
  // Kept so that --transform and --rect can require it.
  auto* into = render->add_flag("--into", r.into, "render by position into a host buffer instead of the frame cache");
  // The count of 9 must match the loop in RunRender that fills the 3x3 matrix by index.
  AddParsed(*render, "--transform", r.transform,
            [](const std::string& text) { return ParseFloats(text, 9, "--transform"); },
            "with --into: a 3x3 transform a,b,c,d,e,f,g,h,i, rows first")
      ->type_name("MATRIX")
      ->needs(into);
  // RunRender copies the whole list into an array of four, so the count here and that array must
  // agree.
  AddParsed(*render, "--rect", r.rect, [](const std::string& text) { return ParseIntegers(text, 4, "--rect"); },
            "with --into: the destination rectangle L,T,R,B")
      ->type_name("RECT")
      ->needs(into);
  AddQuiet(*render, globals);
}

}  // namespace vxm
