#pragma once
// Where rendered frames go: PNG files, raw pixels or PNG files on a pipe, or
// one animated WebP. A frame is encoded first, which may happen on another
// thread or in a worker process (Encode is const and touches no shared
// state), then committed in the order of the frames: a file renamed to its
// name, bytes written to standard output, a frame added to the animation.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ImporterHost.h"
#include "vxm/OutputTarget.h"
#include "vxm/Pixels.h"
#include "vxm/Values.h"

namespace vxm {

// One frame encoded: a complete temporary file, or bytes.
struct Encoded {
  std::string temporary;
  std::vector<std::uint8_t> bytes;
  std::int32_t width = 0, height = 0;
};

// The place of one frame in the render: `index` its place in the list,
// `frame` the movie's frame number, `number` the one that names its file.
struct FrameSlot {
  std::int64_t index = 0;
  std::int32_t frame = 0;
  std::int64_t number = 0;
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual Encoded Encode(const FrameView& pixels, const FrameSlot& slot) const = 0;
  virtual void Commit(Encoded& encoded, const FrameSlot& slot) = 0;
  // Removes what an encoded frame that is not committed holds on disk.
  virtual void Discard(Encoded& encoded) const noexcept;
  // Completes the output after the last frame; answers what was written, for people.
  virtual std::string Finish(std::size_t frames) = 0;
};

struct SinkSettings {
  OutputTarget target;
  std::optional<Colour> background;
  ChannelOrder rawOrder = ChannelOrder::kBgra;
  int pngCompression = 1;
  host::ClipInfo clip;  // for the animation's timing and the pipe's rate
  long run = 0;         // the render's id, in the names of temporary files
};

std::unique_ptr<FrameSink> MakePngSink(const SinkSettings& settings);
std::unique_ptr<FrameSink> MakeRawSink(const SinkSettings& settings);
std::unique_ptr<FrameSink> MakePngStreamSink(const SinkSettings& settings);
std::unique_ptr<FrameSink> MakeWebpSink(const SinkSettings& settings);
std::unique_ptr<FrameSink> MakeSink(const SinkSettings& settings);

// The movie's rate as ffmpeg's -r takes it: "24", "29.97", "30000/1001".
std::string RateForFfmpeg(const host::ClipInfo& clip);
// "1 frame", "2 frames": `count` and the noun, plural unless it is one.
std::string Count(std::size_t count, const std::string& noun);

}  // namespace vxm
