// Frames as raw straight-alpha pixels on standard output, for video tools
// that read a pipe (ffmpeg's rawvideo input).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vxm/Errors.h"
#include "vxm/FrameSink.h"

namespace vxm {
namespace {

class RawSink : public FrameSink {
 public:
  explicit RawSink(const SinkSettings& s) : settings(s) {
    if (isatty(STDOUT_FILENO) == 1) throw UsageError("--out - writes raw frames: send them to a pipe or a file, not a terminal");
  }

  void Write(const FrameView& pixels, std::int32_t, std::int64_t) override {
    const auto straight = StraightPixels(pixels, settings.rawOrder, settings.background);
    if (std::fwrite(straight.data(), 1, straight.size(), stdout) != straight.size()) {
      throw Failed(std::string("cannot write to standard output: ") + std::strerror(errno));
    }
    bytes += straight.size();
  }

  std::string Finish(std::size_t frames) override {
    if (std::fflush(stdout) != 0) throw Failed(std::string("cannot write to standard output: ") + std::strerror(errno));
    return "wrote " + std::to_string(frames) + " raw frames (" + std::to_string(bytes) + " bytes) to standard output";
  }

 private:
  SinkSettings settings;
  std::size_t bytes = 0;
};

}  // namespace

std::unique_ptr<FrameSink> MakeRawSink(const SinkSettings& settings) { return std::make_unique<RawSink>(settings); }

}  // namespace vxm
