#pragma once
// Where rendered frames go: PNG files, raw pixels on a pipe, or one animated
// WebP. A sink takes the frames in the order they are rendered.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/ImporterHost.h"
#include "vxm/OutputTarget.h"
#include "vxm/Pixels.h"
#include "vxm/Values.h"

namespace vxm {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // `frame` is the movie's frame number, `number` the one that names its file.
  virtual void Write(const FrameView& pixels, std::int32_t frame, std::int64_t number) = 0;
  // Completes the output after the last frame; answers what was written, for people.
  virtual std::string Finish(std::size_t frames) = 0;
};

struct SinkSettings {
  OutputTarget target;
  std::optional<Colour> background;
  ChannelOrder rawOrder = ChannelOrder::kBgra;
  int pngCompression = 1;
  host::ClipInfo clip;  // for the animation's timing
};

std::unique_ptr<FrameSink> MakePngSink(const SinkSettings& settings);
std::unique_ptr<FrameSink> MakeRawSink(const SinkSettings& settings);
std::unique_ptr<FrameSink> MakeWebpSink(const SinkSettings& settings);

}  // namespace vxm
