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

#include "vxm/Commands.h"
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

// Options that make sense only for some outputs, refused for the others.
void CheckOutputOptions(const RenderOptions& r, const OutputTarget& target) {
  if (!r.pixFmt.empty() && target.kind != OutputTarget::Kind::kRaw) {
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
  if (!r.transform.empty() || !r.rect.empty()) {
    if (!r.size.size.empty() || r.size.width > 0 || r.size.height > 0) {
      throw UsageError("--size, --width and --height do not apply with --transform or --rect: the rectangle is the size");
    }
  }
  if (!r.fit.empty() && r.size.size.empty() && (r.size.width == 0 || r.size.height == 0)) {
    throw UsageError("--fit applies only to --size (or --width with --height): one side alone keeps the aspect ratio");
  }
}

std::vector<std::int32_t> FramesToRender(const RenderOptions& r, const Session& s, bool quiet) {
  const std::int32_t last = s.FrameCount() - 1;
  if (!r.time.empty()) {
    const std::int64_t ticks = ParseSeconds(r.time, s.suites.TicksPerSecond());
    std::int32_t frame = s.Clip().FrameAtTime(ticks, s.suites.TicksPerSecond());
    if (frame > last) {
      if (!quiet) {
        std::fprintf(stderr, "vxm: --time %s is past the movie's end: rendering its last frame, %d\n", r.time.c_str(),
                     last);
      }
      frame = last;
    }
    return {frame < 0 ? 0 : frame};
  }
  if (r.frames.empty()) {
    std::vector<std::int32_t> all;
    for (std::int32_t f = 0; f <= last; ++f) all.push_back(f);
    return all;
  }
  return ParseFrameList(r.frames, s.FrameCount());
}

// A word for a shell as it is, or in single quotes.
std::string Quoted(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789_./-=:,@+%") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The refusal of an output name vxm does not write, with the command that
// makes it through ffmpeg.
[[noreturn]] void RefuseOutputName(const Invocation& in, const OutputTarget& target, const host::ClipInfo& clip,
                                   Size size) {
  const RenderOptions& r = in.render;
  std::string command = "vxm render " + Quoted(in.movie);
  if (!r.frames.empty()) command += " --frames " + Quoted(r.frames);
  if (!r.time.empty()) command += " --time " + Quoted(r.time);
  if (size.width != clip.width || size.height != clip.height) {
    command += " --size " + std::to_string(size.width) + "x" + std::to_string(size.height);
    if (!r.fit.empty()) command += " --fit " + r.fit;
  }
  if (!r.background.empty()) command += " --background " + Quoted(r.background);
  command += " --out - -q | ffmpeg -f rawvideo -pix_fmt bgra -s " + std::to_string(size.width) + "x" +
             std::to_string(size.height) + " -r " + RateForFfmpeg(clip) + " -i - " + Quoted(target.path);
  const std::string what = target.extension.empty() ? "a pattern without .png" : target.extension + " files";
  throw UsageError("--out " + target.path + ": vxm writes PNG files (a folder, NAME.png or a pattern such as " +
                   "f_%04d.png), animated WebP (.webp) or frames on standard output (-), not " + what +
                   "; for video, pipe raw frames to ffmpeg: " + command);
}

// A folder that already holds frame files this render does not replace
// would mix two renders: said on standard error.
void WarnOfOtherFrames(const OutputTarget& target, const std::vector<FrameSlot>& slots) {
  std::error_code error;
  if (target.kind != OutputTarget::Kind::kFolder || !std::filesystem::is_directory(target.path, error)) return;
  std::set<std::string> written;
  for (const FrameSlot& slot : slots) written.insert(std::filesystem::path(target.FileFor(slot.number)).filename().string());
  std::size_t others = 0;
  for (auto it = std::filesystem::directory_iterator(target.path, error); !error && it != std::filesystem::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("frame_", 0) == 0 && name.size() > 10 && name.substr(name.size() - 4) == ".png" && !written.count(name)) {
      ++others;
    }
  }
  if (others > 0) {
    std::fprintf(stderr, "vxm: %s already holds %s that this render does not replace\n", target.path.c_str(),
                 Count(others, "other frame file").c_str());
  }
}

}  // namespace

int RunRender(const Invocation& in) {
  const RenderOptions& r = in.render;
  const std::optional<WorkerRole> worker = WorkerRoleFromEnvironment();
  const bool quiet = r.quiet || worker.has_value();
  SinkSettings settings;
  settings.target = ParseOutputTarget(r.out.empty() ? DefaultOutputFolder(in.movie) + "/" : r.out);
  if (settings.target.kind == OutputTarget::Kind::kRaw && r.format == "png") {
    settings.target.kind = OutputTarget::Kind::kPngStream;
  }
  CheckOutputOptions(r, settings.target);
  if (!r.background.empty()) settings.background = ParseColour(r.background);
  settings.rawOrder = r.pixFmt == "rgba" ? ChannelOrder::kRgba : ChannelOrder::kBgra;
  settings.pngCompression = r.pngCompression.value_or(kDefaultPngCompression);
  settings.run = worker ? worker->run : long(getpid());
  const Fit fit = r.fit.empty() ? Fit::kContain : ParseFit(r.fit);
  const Size exact = r.size.size.empty() ? Size{} : ParseSize(r.size.size);
  float transform[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (!r.transform.empty()) {
    const auto m = ParseFloats(r.transform, 9, "--transform");
    for (std::size_t k = 0; k < 9; ++k) transform[k / 3][k % 3] = m[k];
  }
  std::vector<std::int32_t> rect;
  if (!r.rect.empty()) rect = ParseIntegers(r.rect, 4, "--rect");

  // Each frame is asked for once, so the host's cache need hold little.
  std::optional<Session> session;
  session.emplace(in.modulePath, in.movie, Session::kSequentialCache);
  std::vector<std::int32_t> frames = FramesToRender(r, *session, quiet);
  const host::ClipInfo clip = session->Clip();
  const Size size = OutputSize(Size{clip.width, clip.height}, exact, r.size.width, r.size.height);
  if (settings.target.kind == OutputTarget::Kind::kUnsupported) RefuseOutputName(in, settings.target, clip, size);
  CheckPixelBudget(size.width, size.height, "the frame");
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
  const bool transformed = !r.transform.empty() || !r.rect.empty();
  std::int32_t into[4] = {0, 0, clip.width, clip.height};
  if (!rect.empty()) std::copy(rect.begin(), rect.end(), into);

  std::vector<FrameSlot> slots(frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    slots[k] = FrameSlot{std::int64_t(k), frames[k], r.startNumber ? *r.startNumber + std::int64_t(k) : frames[k]};
  }
  if (!quiet) WarnOfOtherFrames(settings.target, slots);
  const int jobs = worker ? worker->count : WorkerCount(r.jobs, slots.size());
  interrupt::Install();
  interrupt::GuardFrames(&settings.target, &frames, r.startNumber, settings.run, worker ? worker->index : 0,
                         worker ? worker->count : 1);
  std::optional<FrameRenderer> renderer;
  if (jobs > 1 && !worker) {
    session.reset();  // the workers open their own
  } else {
    renderer.emplace(*session);
  }
  auto draw = [&](const FrameSlot& slot) {
    return transformed ? renderer->Transformed(slot.frame, transform, into)
                       : renderer->Fitted(slot.frame, size, fit, r.into);
  };
  if (worker) {
    RunWorkerShare(*worker, slots, draw, *sink);
    interrupt::GuardFrames(nullptr, nullptr, std::nullopt, 0, 0, 1);
    return kExitDone;
  }

  Progress progress(int(slots.size()), r.quiet);
  std::optional<Outcome> failure;
  auto commit = [&](Outcome&& o) {
    if (o.kind == Outcome::Kind::kEncoded) {
      try {
        sink->Commit(o.encoded, o.slot);
        interrupt::FramesCommitted(o.slot.index + 1);
        progress.Step(int(o.slot.index + 1));
        return true;
      } catch (const std::exception& e) {
        sink->Discard(o.encoded);
        o.kind = Outcome::Kind::kFailed;
        o.message = e.what();
      }
    }
    failure = std::move(o);
    return false;
  };
  if (jobs > 1) {
    RunWorkers(in.arguments, jobs, settings.run, slots, *sink, commit);
  } else {
    DrawAndEncode(slots, draw, *sink, commit);
  }
  interrupt::GuardFrames(nullptr, nullptr, std::nullopt, 0, 0, 1);
  if (failure) Rethrow(*failure);
  const std::string summary = sink->Finish(frames.size());
  // Standard output may be the frames' pipe; the summary never goes there.
  if (!r.quiet) std::fprintf(settings.target.ToStandardOutput() ? stderr : stdout, "%s\n", summary.c_str());
  return kExitDone;
}

}  // namespace vxm
