// vxm render: frames of a movie to files, a pipe or an animation.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vxm/Commands.h"
#include "vxm/Errors.h"
#include "vxm/FrameRenderer.h"
#include "vxm/FrameSink.h"
#include "vxm/PngFile.h"
#include "vxm/Progress.h"
#include "vxm/Session.h"

namespace vxm {
namespace {

// Options that make sense only for some outputs, refused for the others.
void CheckOutputOptions(const RenderOptions& r, const OutputTarget& target) {
  if (!r.pixFmt.empty() && target.kind != OutputTarget::Kind::kRaw) {
    throw UsageError("--pix-fmt applies only to raw frames on standard output (--out -)");
  }
  if (r.pngCompression && !target.WritesPng()) throw UsageError("--png-compression applies only to PNG files");
  if (r.startNumber && target.kind != OutputTarget::Kind::kFolder && target.kind != OutputTarget::Kind::kPattern) {
    throw UsageError("--start-number applies only to a folder or a file-name pattern");
  }
  if (!r.transform.empty() || !r.rect.empty()) {
    if (!r.size.size.empty() || r.size.width > 0 || r.size.height > 0) {
      throw UsageError("--size, --width and --height do not apply with --transform or --rect: the rectangle is the size");
    }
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

}  // namespace

int RunRender(const Invocation& in) {
  const RenderOptions& r = in.render;
  SinkSettings settings;
  settings.target = ParseOutputTarget(r.out);
  CheckOutputOptions(r, settings.target);
  if (!r.background.empty()) settings.background = ParseColour(r.background);
  settings.rawOrder = r.pixFmt == "rgba" ? ChannelOrder::kRgba : ChannelOrder::kBgra;
  settings.pngCompression = r.pngCompression.value_or(kDefaultPngCompression);
  const Size exact = r.size.size.empty() ? Size{} : ParseSize(r.size.size);
  float transform[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (!r.transform.empty()) {
    const auto m = ParseFloats(r.transform, 9, "--transform");
    for (std::size_t k = 0; k < 9; ++k) transform[k / 3][k % 3] = m[k];
  }
  std::vector<std::int32_t> rect;
  if (!r.rect.empty()) rect = ParseIntegers(r.rect, 4, "--rect");

  Session s(in.modulePath, in.movie, in.cacheBudget);
  const std::vector<std::int32_t> frames = FramesToRender(r, s, r.quiet);
  if (settings.target.kind == OutputTarget::Kind::kFile && frames.size() != 1) {
    throw UsageError("--out " + r.out + " names one file, but " + std::to_string(frames.size()) +
                     " frames are asked for: give a folder or a pattern such as frame_%04d.png");
  }
  const auto& clip = s.Clip();
  const Size size = OutputSize(Size{clip.width, clip.height}, exact, r.size.width, r.size.height);
  settings.clip = clip;
  std::unique_ptr<FrameSink> sink = settings.target.kind == OutputTarget::Kind::kRaw    ? MakeRawSink(settings)
                                    : settings.target.kind == OutputTarget::Kind::kWebp ? MakeWebpSink(settings)
                                                                                        : MakePngSink(settings);
  const bool transformed = !r.transform.empty() || !r.rect.empty();
  std::int32_t into[4] = {0, 0, clip.width, clip.height};
  if (!rect.empty()) std::copy(rect.begin(), rect.end(), into);

  FrameRenderer renderer(s);
  Progress progress(int(frames.size()), r.quiet);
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
  if (!r.quiet) std::fprintf(settings.target.kind == OutputTarget::Kind::kRaw ? stderr : stdout, "%s\n", summary.c_str());
  return kExitDone;
}

}  // namespace vxm
