// Frames as PNG files: in a folder, by a name pattern (making the folders it
// names), or one file; each written under a temporary name and renamed.
#include <unistd.h>

#include <filesystem>

#include "vxm/Errors.h"
#include "vxm/Files.h"
#include "vxm/FrameSink.h"
#include "vxm/PngFile.h"

namespace vxm {
namespace {

// An empty path, the parent of a bare file name, means the current folder and needs no work. A
// folder that already exists is no error.
void MakeFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw Failed("cannot make the folder " + folder.string() + ": " + error.message());
}

// Shared by all three PNG file targets; the choice between RGB and RGBA depends on the background
// alone, so every frame of a render gets the same format.
std::vector<std::uint8_t> PngOf(const FrameView& pixels, const SinkSettings& settings) {
  const auto straight = StraightPixels(pixels, ChannelOrder::kRgba, settings.background);
  if (settings.background && settings.background->alpha == 255) {
    // Over an opaque colour the alpha channel says nothing: RGB is smaller.
    std::vector<std::uint8_t> rgb(straight.size() / 4 * 3);
    for (std::size_t i = 0, o = 0; i < straight.size(); i += 4, o += 3) {
      rgb[o] = straight[i], rgb[o + 1] = straight[i + 1], rgb[o + 2] = straight[i + 2];
    }
    return EncodePng(rgb.data(), pixels.width, pixels.height, 3, settings.pngCompression);
  }
  return EncodePng(straight.data(), pixels.width, pixels.height, 4, settings.pngCompression);
}

// Encode does the slow work and leaves a temporary file, so that Commit has only to rename it. A
// single-file target instead carries its bytes in memory from Encode to Commit.
class PngSink : public FrameSink {
 public:
  explicit PngSink(const SinkSettings& s) : settings(s) {
    // A plain folder is made once, before any frame is encoded, so a path that cannot be made
    // fails early.
    if (settings.target.kind == OutputTarget::Kind::kFolder) MakeFolder(settings.target.path);
  }

  Encoded Encode(const FrameView& pixels, const FrameSlot& slot) const override {
    Encoded encoded;
    encoded.width = pixels.width, encoded.height = pixels.height;
    encoded.bytes = PngOf(pixels, settings);
    if (settings.target.kind == OutputTarget::Kind::kFile) return encoded;  // written whole when committed
    const std::string path = settings.target.FileFor(slot.number);
    // The frame number may stand in a folder's name, as in shot_%02d/a.png, so the parent is known
    // only for each frame.
    if (settings.target.kind == OutputTarget::Kind::kPattern) MakeFolder(std::filesystem::path(path).parent_path());
    encoded.temporary = TemporaryName(path, settings.run);
    WriteTemporary(encoded.temporary, path, encoded.bytes.data(), encoded.bytes.size());
    // The picture is on disk now; only the temporary name has to reach Commit.
    encoded.bytes.clear();
    return encoded;
  }

  void Commit(Encoded& encoded, const FrameSlot& slot) override {
    last = settings.target.FileFor(slot.number);
    if (settings.target.kind == OutputTarget::Kind::kFile) {
      WriteWholeFile(last, encoded.bytes.data(), encoded.bytes.size());
    } else {
      CommitTemporary(encoded.temporary, last);
      // With the name cleared, a later Discard of this frame does nothing.
      encoded.temporary.clear();
    }
  }

  std::string Finish(std::size_t frames) override {
    // A lone frame is reported by its file name, which the last Commit stored.
    if (settings.target.kind == OutputTarget::Kind::kFile || frames == 1) return "wrote " + last;
    const std::string where = settings.target.kind == OutputTarget::Kind::kFolder ? settings.target.path
                                                                                   : settings.target.path + " (pattern)";
    return "wrote " + Count(frames, "frame") + " to " + where;
  }

 private:
  SinkSettings settings;
  std::string last;
};

}  // namespace

// An empty name means that nothing is on disk. The result of unlink is ignored, since this runs
// during cleanup and must not throw.
void FrameSink::Discard(Encoded& encoded) const noexcept {
  if (!encoded.temporary.empty()) unlink(encoded.temporary.c_str());
  encoded.temporary.clear();
}

// Only adds an s, so the noun needs a regular plural; 0 gives "0 frames".
std::string Count(std::size_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::unique_ptr<FrameSink> MakePngSink(const SinkSettings& settings) { return std::make_unique<PngSink>(settings); }

std::unique_ptr<FrameSink> MakeSink(const SinkSettings& settings) {
  switch (settings.target.kind) {
    case OutputTarget::Kind::kRaw:
      return MakeRawSink(settings);
    case OutputTarget::Kind::kPngStream:
      return MakePngStreamSink(settings);
    case OutputTarget::Kind::kWebp:
      return MakeWebpSink(settings);
    // Folder, pattern and single file share PngSink, which tells them apart itself. kUnsupported
    // would land here too, so the caller must refuse it first.
    default:
      return MakePngSink(settings);
  }
}

}  // namespace vxm
