// Frames as one animated WebP with alpha, each frame shown for its time in
// the movie.
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdio>
#include <memory>

#include "vxm/Errors.h"
#include "vxm/FrameSink.h"

namespace vxm {
namespace {

class WebpSink : public FrameSink {
 public:
  explicit WebpSink(const SinkSettings& s) : settings(s) {
    if (!WebPConfigInit(&config)) throw Failed("the WebP encoder does not match its headers");
    config.quality = 90;
    config.method = 2;  // a preview: quick over small
  }
  ~WebpSink() override {
    if (encoder) WebPAnimEncoderDelete(encoder);
  }

  void Write(const FrameView& pixels, std::int32_t frame, std::int64_t) override {
    if (!encoder) {
      WebPAnimEncoderOptions options;
      if (!WebPAnimEncoderOptionsInit(&options)) throw Failed("the WebP encoder does not match its headers");
      options.anim_params.loop_count = 0;
      width = pixels.width, height = pixels.height;
      encoder = WebPAnimEncoderNew(width, height, &options);
      if (!encoder) throw Failed("cannot start the WebP encoder");
    }
    const auto straight = StraightPixels(pixels, ChannelOrder::kRgba, settings.background);
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) throw Failed("the WebP encoder does not match its headers");
    picture.use_argb = 1;
    picture.width = pixels.width;
    picture.height = pixels.height;
    const bool imported = WebPPictureImportRGBA(&picture, straight.data(), pixels.width * 4) != 0;
    const bool added = imported && WebPAnimEncoderAdd(encoder, &picture, int(elapsedMs), &config) != 0;
    WebPPictureFree(&picture);
    if (!added) throw Failed("the WebP encoder refused frame " + std::to_string(frame) + ": " + WebPAnimEncoderGetError(encoder));
    // Each frame lasts as long as the movie shows it; at least a millisecond.
    const std::int64_t shown = settings.clip.TimeOfFrame(frame + 1, 1000) - settings.clip.TimeOfFrame(frame, 1000);
    elapsedMs += shown > 0 ? shown : 1;
  }

  std::string Finish(std::size_t frames) override {
    if (!encoder) throw Failed("no frames for " + settings.target.path);
    WebPData data;
    WebPDataInit(&data);
    const bool assembled = WebPAnimEncoderAdd(encoder, nullptr, int(elapsedMs), nullptr) != 0 &&
                           WebPAnimEncoderAssemble(encoder, &data) != 0;
    if (!assembled) throw Failed(std::string("cannot assemble the WebP animation: ") + WebPAnimEncoderGetError(encoder));
    std::unique_ptr<WebPData, void (*)(WebPData*)> owned(&data, &WebPDataClear);
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(settings.target.path.c_str(), "wb"), &std::fclose);
    if (!file || std::fwrite(data.bytes, 1, data.size, file.get()) != data.size || std::fflush(file.get()) != 0) {
      throw Failed("cannot write " + settings.target.path);
    }
    return "wrote " + settings.target.path + ": " + std::to_string(frames) + " frames, " + std::to_string(width) +
           " x " + std::to_string(height) + ", " + std::to_string(elapsedMs) + " ms";
  }

 private:
  SinkSettings settings;
  WebPConfig config;
  WebPAnimEncoder* encoder = nullptr;
  int width = 0, height = 0;
  std::int64_t elapsedMs = 0;
};

}  // namespace

std::unique_ptr<FrameSink> MakeWebpSink(const SinkSettings& settings) { return std::make_unique<WebpSink>(settings); }

}  // namespace vxm
