// Frames as one animated WebP with alpha, each frame shown for its time in
// the movie, over a transparent canvas (or the --background colour).
#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>

#include "vxm/Errors.h"
#include "vxm/Files.h"
#include "vxm/FrameSink.h"

namespace vxm {
namespace {

// Encode only converts pixels, and Commit feeds them to one libwebp animation encoder, which
// Finish closes and writes out. Commit has to be called in playing order, because each frame
// starts where the one before it ended.
class WebpSink : public FrameSink {
 public:
  // WebPConfigInit fills in every field, so the changes to quality and method must follow it.
  explicit WebpSink(const SinkSettings& s) : settings(s) {
    if (!WebPConfigInit(&config)) throw Failed("the WebP encoder does not match its headers");
    config.quality = 90;
    config.method = 2;  // a preview: quick over small
  }
  // Runs after a failure as well; encoder is still null if no frame was committed.
  ~WebpSink() override {
    if (encoder) WebPAnimEncoderDelete(encoder);
  }

  // Reads only the settings and leaves the encoder and the clock alone. The bytes are in RGBA
  // order because Commit imports them as such.
  Encoded Encode(const FrameView& pixels, const FrameSlot&) const override {
    Encoded encoded;
    encoded.width = pixels.width, encoded.height = pixels.height;
    encoded.bytes = StraightPixels(pixels, ChannelOrder::kRgba, settings.background);
    return encoded;
  }

  void Commit(Encoded& encoded, const FrameSlot& slot) override {
    // Created on the first frame because the canvas takes its size from that frame.
    if (!encoder) {
      WebPAnimEncoderOptions options;
      if (!WebPAnimEncoderOptionsInit(&options)) throw Failed("the WebP encoder does not match its headers");
      options.anim_params.loop_count = 0;
      // The canvas under the frames, alpha in the low byte: transparent unless a background is asked for.
      const Colour c = settings.background.value_or(Colour{0, 0, 0, 0});
      // Opaque red packs to 0x0000FFFF.
      options.anim_params.bgcolor =
          std::uint32_t(c.blue) << 24 | std::uint32_t(c.green) << 16 | std::uint32_t(c.red) << 8 | c.alpha;
      width = encoded.width, height = encoded.height;
      encoder = WebPAnimEncoderNew(width, height, &options);
      if (!encoder) throw Failed("cannot start the WebP encoder: out of memory");
    }
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) throw Failed("the WebP encoder does not match its headers");
    picture.use_argb = 1;
    picture.width = encoded.width;
    picture.height = encoded.height;
    // Allocates the picture's own pixels, so WebPPictureFree has to run whether or not the add
    // succeeds, and before the throw below.
    const bool imported = WebPPictureImportRGBA(&picture, encoded.bytes.data(), encoded.width * 4) != 0;
    const bool added = imported && WebPAnimEncoderAdd(encoder, &picture, int(elapsedMs), &config) != 0;
    WebPPictureFree(&picture);
    if (!added) {
      throw Failed("the WebP encoder refused frame " + std::to_string(slot.frame) + ": " +
                   (imported ? WebPAnimEncoderGetError(encoder) : "out of memory"));
    }
    // Each frame lasts as long as the movie shows it; at least a millisecond.
    const std::int64_t shown =
        settings.clip.TimeOfFrame(slot.frame + 1, 1000) - settings.clip.TimeOfFrame(slot.frame, 1000);
    // Adding up differences between frame starts avoids drift: starts of 0, 33, 67 and 100 ms give
    // 33, 34 and 33. Frames picked out of order or with gaps still follow each other directly.
    elapsedMs += shown > 0 ? shown : 1;
  }

  std::string Finish(std::size_t frames) override {
    if (!encoder) throw Failed("no frames for " + settings.target.path);
    WebPData data;
    WebPDataInit(&data);
    // The null frame ends the stream, and its timestamp sets how long the last frame lasts. It
    // must come before assembling.
    const bool assembled = WebPAnimEncoderAdd(encoder, nullptr, int(elapsedMs), nullptr) != 0 &&
                           WebPAnimEncoderAssemble(encoder, &data) != 0;
    if (!assembled) throw Failed(std::string("cannot assemble the WebP animation: ") + WebPAnimEncoderGetError(encoder));
    // Frees libwebp's buffer even if writing the file throws.
    std::unique_ptr<WebPData, void (*)(WebPData*)> owned(&data, &WebPDataClear);
    WriteWholeFile(settings.target.path, data.bytes, data.size);
    return "wrote " + settings.target.path + ": " + Count(frames, "frame") + ", " + std::to_string(width) + " x " +
           std::to_string(height) + ", " + std::to_string(elapsedMs) + " ms";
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
