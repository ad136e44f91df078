// dotLottie and Telegram sticker files through the loaded module: described
// and delivered by time exactly as the plain document they hold, and a
// hostile one refused as a bad file.
#include <vector>

#include "ModuleFixture.h"
#include "support/Containers.h"

namespace {

using namespace e2e;

// Gives the tests one way to collect frames, so a container and a plain document can be compared
// byte for byte.
class Containers : public Module {
 protected:
  // Frames by time at the movie's size, premultiplied BGRA rows.
  std::vector<std::vector<std::uint8_t>> Frames(const std::string& path, const std::vector<int>& frames) {
    host::HostFile& file = OpenMovie(path);
    const host::ClipInfo& clip = file.Clip();
    EXPECT_EQ(clip.width, 1920);
    EXPECT_EQ(clip.height, 1080);
    EXPECT_EQ(clip.FrameCount(), 50);
    std::vector<std::vector<std::uint8_t>> drawn;
    for (int frame : frames) {
      TPixHandle tpix = nullptr;
      EXPECT_EQ(file.RenderByTime(clip.TimeOfFrame(frame, suites->TicksPerSecond()), clip.width, clip.height, tpix), 0);
      // Without a buffer there is nothing to read. The list returned is then too short, which the
      // caller's comparison shows.
      if (!tpix) return drawn;
      const host::TPix* pix = host::HostSuites::Of(tpix);
      std::vector<std::uint8_t> rows;
      // Copied row by row, width * 4 bytes each, so padding at the end of a row does not enter the
      // comparison.
      for (int y = 0; y < clip.height; ++y) rows.insert(rows.end(), pix->Row(y), pix->Row(y) + clip.width * 4);
      drawn.push_back(std::move(rows));
      suites->Release(tpix);
    }
    return drawn;
  }
};

TEST_F(Containers, BothContainersDeliverThePlainDocumentsFrames) {
  const std::string plain = VXM_SAMPLES "/bounce.json";
  const std::string bounce = testsupport::ReadFile(plain);
  const std::vector<int> frames{0, 24, 49};
  const auto expected = Frames(plain, frames);
  // Without this check, renders that all failed would compare as equal empty lists.
  ASSERT_EQ(expected.size(), frames.size());
  TempMovie tgs(testsupport::Gzip(bounce), "bounce", ".tgs");
  TempMovie lottie(testsupport::DotLottie(bounce, "bounce"), "bounce", ".lottie");
  EXPECT_TRUE(Frames(tgs.Path(), frames) == expected);
  EXPECT_TRUE(Frames(lottie.Path(), frames) == expected);
}

TEST_F(Containers, AHostileContainerIsABadFile) {
  std::uint32_t crc = 0;
  // Fills in crc, so it has to run before the entry below takes that value.
  const std::string zeros = testsupport::DeflatedZeros(1024, crc);
  // The second entry declares 1 << 30 bytes, which is 1024 MiB or sixteen times the limit named in
  // the error.
  TempMovie bomb(testsupport::Zip({testsupport::ZipEntry::Deflated("manifest.json", testsupport::Manifest({"a"})),
                                   testsupport::ZipEntry{"animations/a.json", zeros, 1u << 30, crc, 8}}),
                 "bomb", ".lottie");
  // Opened by hand rather than through OpenMovie, so that the code of the failing open can be
  // checked.
  host::HostFile file(*host, bomb.Path(), 1);
  EXPECT_EQ(file.Open(0), 5);
  EXPECT_NE(vexel::control::LastError().find("over the limit of 64 MiB for one entry"), std::string::npos)
      << vexel::control::LastError();
}

}  // namespace
