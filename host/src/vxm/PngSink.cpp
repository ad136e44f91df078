// Frames as PNG files: in a folder, by a name pattern, or one file.
#include <filesystem>

#include "vxm/Errors.h"
#include "vxm/FrameSink.h"
#include "vxm/PngFile.h"

namespace vxm {
namespace {

class PngSink : public FrameSink {
 public:
  explicit PngSink(const SinkSettings& s) : settings(s) {
    std::error_code error;
    const std::filesystem::path folder = settings.target.kind == OutputTarget::Kind::kFolder
                                             ? std::filesystem::path(settings.target.path)
                                             : std::filesystem::path(settings.target.FileFor(0)).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) throw Failed("cannot make the folder " + folder.string() + ": " + error.message());
  }

  void Write(const FrameView& pixels, std::int32_t, std::int64_t number) override {
    const auto straight = StraightPixels(pixels, ChannelOrder::kRgba, settings.background);
    const bool opaque = settings.background && settings.background->alpha == 255;
    const std::string path = settings.target.FileFor(number);
    if (opaque) {
      // Over an opaque colour the alpha channel says nothing: RGB is smaller.
      std::vector<std::uint8_t> rgb(straight.size() / 4 * 3);
      for (std::size_t i = 0, o = 0; i < straight.size(); i += 4, o += 3) {
        rgb[o] = straight[i], rgb[o + 1] = straight[i + 1], rgb[o + 2] = straight[i + 2];
      }
      WritePngFile(path, rgb.data(), pixels.width, pixels.height, 3, settings.pngCompression);
    } else {
      WritePngFile(path, straight.data(), pixels.width, pixels.height, 4, settings.pngCompression);
    }
    last = path;
  }

  std::string Finish(std::size_t frames) override {
    if (settings.target.kind == OutputTarget::Kind::kFile || frames == 1) return "wrote " + last;
    const std::string where = settings.target.kind == OutputTarget::Kind::kFolder ? settings.target.path
                                                                                   : settings.target.path + " (pattern)";
    return "wrote " + std::to_string(frames) + " frames to " + where;
  }

 private:
  SinkSettings settings;
  std::string last;
};

}  // namespace

std::unique_ptr<FrameSink> MakePngSink(const SinkSettings& settings) { return std::make_unique<PngSink>(settings); }

}  // namespace vxm
