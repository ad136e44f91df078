// vxm render: frames of a movie to files, a pipe or an animation.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vxm/CommandOptions.h"
#include "vxm/Errors.h"
#include "vxm/FrameRenderer.h"
#include "vxm/FrameSink.h"
#include "vxm/PngFile.h"
#include "vxm/Progress.h"
#include "vxm/Session.h"

namespace vxm {
namespace {

struct RenderOptions {
  std::string movie;
  std::optional<FrameList> frames;
  struct Time {
    std::string text;  // as typed, for messages
    Seconds seconds;
  };
  std::optional<Time> time;
  SizeOptions size;
  std::string out = ".";
  std::optional<std::int64_t> startNumber;
  std::optional<Colour> background;
  std::optional<ChannelOrder> pixFmt;  // with --out -
  std::optional<int> pngCompression;
  bool into = false;
  std::optional<std::vector<float>> transform;
  std::optional<std::vector<std::int32_t>> rect;
};

ChannelOrder ParseChannelOrder(const std::string& text) {
  if (text == "bgra") return ChannelOrder::kBgra;
  if (text == "rgba") return ChannelOrder::kRgba;
  throw std::invalid_argument("--pix-fmt wants bgra or rgba, not '" + text + "'");
}

// Options that make sense only for some outputs, refused for the others.
void CheckOutputOptions(const RenderOptions& r, const OutputTarget& target) {
  if (r.pixFmt && target.kind != OutputTarget::Kind::kRaw) {
    throw UsageError("--pix-fmt applies only to raw frames on standard output (--out -)");
  }
  if (r.pngCompression && !target.WritesPng()) throw UsageError("--png-compression applies only to PNG files");
  if (r.startNumber && target.kind != OutputTarget::Kind::kFolder && target.kind != OutputTarget::Kind::kPattern) {
    throw UsageError("--start-number applies only to a folder or a file-name pattern");
  }
  if ((r.transform || r.rect) && r.size.Given()) {
    throw UsageError("--size, --width and --height do not apply with --transform or --rect: the rectangle is the size");
  }
}

std::vector<std::int32_t> FramesToRender(const RenderOptions& r, const Session& s, bool quiet) {
  const std::int32_t last = s.FrameCount() - 1;
  if (r.time) {
    const std::int64_t ticks = Ticks(r.time->seconds, s.suites.TicksPerSecond());
    std::int32_t frame = s.Clip().FrameAtTime(ticks, s.suites.TicksPerSecond());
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

int RunRender(const Globals& globals, const RenderOptions& r) {
  SinkSettings settings;
  settings.target = ParseOutputTarget(r.out);
  CheckOutputOptions(r, settings.target);
  settings.background = r.background;
  settings.rawOrder = r.pixFmt.value_or(ChannelOrder::kBgra);
  settings.pngCompression = r.pngCompression.value_or(kDefaultPngCompression);
  float transform[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (r.transform) {
    for (std::size_t k = 0; k < 9; ++k) transform[k / 3][k % 3] = (*r.transform)[k];
  }

  // Each frame is asked for once, so the host's cache need hold little.
  Session s(globals.Module(), r.movie, Session::kSequentialCache);
  const std::vector<std::int32_t> frames = FramesToRender(r, s, globals.quiet);
  if (settings.target.kind == OutputTarget::Kind::kFile && frames.size() != 1) {
    throw UsageError("--out " + r.out + " names one file, but " + std::to_string(frames.size()) +
                     " frames are asked for: give a folder or a pattern such as frame_%04d.png");
  }
  const auto& clip = s.Clip();
  const Size size = r.size.For(Size{clip.width, clip.height});
  settings.clip = clip;
  std::unique_ptr<FrameSink> sink = settings.target.kind == OutputTarget::Kind::kRaw    ? MakeRawSink(settings)
                                    : settings.target.kind == OutputTarget::Kind::kWebp ? MakeWebpSink(settings)
                                                                                        : MakePngSink(settings);
  const bool transformed = r.transform || r.rect;
  std::int32_t into[4] = {0, 0, clip.width, clip.height};
  if (r.rect) std::copy(r.rect->begin(), r.rect->end(), into);

  FrameRenderer renderer(s);
  Progress progress(int(frames.size()), globals.quiet);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const std::int32_t frame = frames[k];
    const FrameView view = transformed ? renderer.Transformed(frame, transform, into)
                           : r.into    ? renderer.IntoBuffer(frame, size)
                                       : renderer.Render(frame, size);
    sink->Write(view, frame, r.startNumber ? *r.startNumber + std::int64_t(k) : frame);
    progress.Step(int(k + 1));
  }
  const std::string summary = sink->Finish(frames.size());
  // Standard output may be the frames' pipe; the summary never goes there.
  if (!globals.quiet) {
    std::fprintf(settings.target.kind == OutputTarget::Kind::kRaw ? stderr : stdout, "%s\n", summary.c_str());
  }
  return kExitDone;
}

}  // namespace

void AddRenderCommand(CLI::App& vxm, Globals& globals) {
  auto options = std::make_shared<RenderOptions>();
  RenderOptions& r = *options;
  CLI::App* render = AddCommand(vxm, "render", "frames to PNG files, raw pixels on a pipe, or an animated WebP",
                                [&globals, options] { return RunRender(globals, *options); });
  AddMovie(*render, r.movie);
  auto* frames = AddParsed(*render, "-f,--frames", r.frames, ParseFrames,
                           "frames to render, such as 0-9,20,30- (default: all)")
                     ->type_name("LIST");
  AddParsed(*render, "--time", r.time,
            [](const std::string& text) { return RenderOptions::Time{text, ParseTime(text)}; },
            "the one frame shown at this time in seconds (past the end: the last)")
      ->type_name("SECONDS")
      ->excludes(frames);
  AddSize(*render, r.size, "output size");
  render->add_option("-o,--out", r.out,
                     "a folder (frame_00012.png inside), a pattern such as out/f_%04d.png, one .png file for one "
                     "frame, x.webp for an animated WebP, or - for raw frames on standard output (default: .)");
  render->add_option("--start-number", r.startNumber, "number the files from this, in order (default: frame numbers)")
      ->check(CLI::Range(std::int64_t(0), std::int64_t(1) << 40));
  AddBackground(*render, r.background,
                "composite over this colour (#rrggbb, #rrggbbaa or a name; default: transparent)");
  AddParsed(*render, "--pix-fmt", r.pixFmt, ParseChannelOrder, "with --out -: bgra (default) or rgba, straight alpha")
      ->type_name("ORDER");
  render->add_option("--png-compression", r.pngCompression, "zlib level of PNG files, 0 to 9 (default: 1, fast)")
      ->check(CLI::Range(0, 9));
  auto* into = render->add_flag("--into", r.into, "render by position into a host buffer instead of the frame cache");
  AddParsed(*render, "--transform", r.transform,
            [](const std::string& text) { return ParseFloats(text, 9, "--transform"); },
            "with --into: a 3x3 transform a,b,c,d,e,f,g,h,i, rows first")
      ->type_name("MATRIX")
      ->needs(into);
  AddParsed(*render, "--rect", r.rect, [](const std::string& text) { return ParseIntegers(text, 4, "--rect"); },
            "with --into: the destination rectangle L,T,R,B")
      ->type_name("RECT")
      ->needs(into);
  AddQuiet(*render, globals);
}

}  // namespace vxm
