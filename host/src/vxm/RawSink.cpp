// Frames on standard output for video tools that read a pipe: raw
// straight-alpha pixels (ffmpeg's rawvideo input) or PNG files one after
// another (its image2pipe input).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "vxm/Errors.h"
#include "vxm/FrameSink.h"
#include "vxm/PngFile.h"

namespace vxm {
namespace {

// Encode works on its arguments and the fixed settings, and Commit alone updates the totals that
// Finish reports. The stream has no index, so the order of commits is the order of the frames. No
// temporary file is made, so the inherited Discard has nothing to remove.
class StreamSink : public FrameSink {
 public:
  StreamSink(const SinkSettings& s, bool png) : settings(s), png(png) {
    // Refused on construction, before a frame is encoded, as binary data would garble a terminal.
    if (isatty(STDOUT_FILENO) == 1) {
      throw UsageError(std::string("--out - writes ") + (png ? "PNG" : "raw") +
                       " frames: send them to a pipe or a file, not a terminal");
    }
  }

  Encoded Encode(const FrameView& pixels, const FrameSlot&) const override {
    Encoded encoded;
    encoded.width = pixels.width, encoded.height = pixels.height;
    if (png) {
      const auto straight = StraightPixels(pixels, ChannelOrder::kRgba, settings.background);
      // Keeps four channels even over an opaque background, unlike the PNG files.
      encoded.bytes = EncodePng(straight.data(), pixels.width, pixels.height, 4, settings.pngCompression);
    } else {
      encoded.bytes = StraightPixels(pixels, settings.rawOrder, settings.background);
    }
    return encoded;
  }

  void Commit(Encoded& encoded, const FrameSlot&) override {
    if (std::fwrite(encoded.bytes.data(), 1, encoded.bytes.size(), stdout) != encoded.bytes.size()) {
      throw Failed(std::string("cannot write to standard output: ") + std::strerror(errno));
    }
    // Counted only after a complete write, so the report never includes a frame that failed.
    bytes += encoded.bytes.size();
    width = encoded.width, height = encoded.height;
  }

  std::string Finish(std::size_t frames) override {
    // fwrite may leave bytes in the buffer, so a full disk or a closed pipe may show only at this
    // flush, which must succeed before success is reported.
    if (std::fflush(stdout) != 0) throw Failed(std::string("cannot write to standard output: ") + std::strerror(errno));
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = RateForFfmpeg(settings.clip);
    if (png) {
      return "wrote " + Count(frames, "PNG frame") + ", " + size + " at " + rate + " a second (" +
             std::to_string(bytes) + " bytes), to standard output; ffmpeg reads them as -f image2pipe -framerate " +
             rate + " -i -";
    }
    const std::string format = settings.rawOrder == ChannelOrder::kRgba ? "rgba" : "bgra";
    return "wrote " + Count(frames, "raw frame") + ", " + size + " " + format + " at " + rate + " a second (" +
           std::to_string(bytes) + " bytes), to standard output; ffmpeg reads them as -f rawvideo -pix_fmt " + format +
           " -s " + size + " -r " + rate + " -i -";
  }

 private:
  SinkSettings settings;
  bool png;
  std::size_t bytes = 0;
  std::int32_t width = 0, height = 0;
};

}  // namespace

// Reduces the fraction, then prefers a whole number, then an exact decimal of up to three places,
// and last the fraction itself, so that the rate is never rounded.
std::string RateForFfmpeg(const host::ClipInfo& clip) {
  std::int64_t num = clip.unitsPerSecond, den = clip.unitsPerFrame;
  // A clip without a usable rate gets this fixed one, which also keeps zero out of the divisions
  // below.
  if (num <= 0 || den <= 0) return "20";
  const std::int64_t common = std::gcd(num, den);
  num /= common, den /= common;
  if (den == 1) return std::to_string(num);
  for (std::int64_t scale : {10, 100, 1000}) {
    // Only a scale that the denominator divides gives an exact decimal: 25/2 becomes 125 at scale
    // 10, then 12.5. For 30000/1001 none fits, and the fraction is returned.
    if (scale % den != 0) continue;
    std::string digits = std::to_string(num * (scale / den));
    const std::size_t decimals = std::to_string(scale).size() - 1;
    // A rate below one needs leading zeros before the point goes in: 1/100 gives 1, then 001, then
    // 0.01.
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - decimals, ".");
    return digits;
  }
  return std::to_string(num) + "/" + std::to_string(den);
}

std::unique_ptr<FrameSink> MakeRawSink(const SinkSettings& settings) {
  return std::make_unique<StreamSink>(settings, false);
}
std::unique_ptr<FrameSink> MakePngStreamSink(const SinkSettings& settings) {
  return std::make_unique<StreamSink>(settings, true);
}

}  // namespace vxm
