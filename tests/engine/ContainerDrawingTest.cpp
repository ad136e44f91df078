// A Lottie animation in a dotLottie or Telegram sticker file plays exactly as
// its plain document does, whatever the file is called; a hostile container
// is refused by the engine with the loader's code and the path.
#include <vector>

#include "EngineHarness.h"
#include "support/Containers.h"
#include "support/TempMovie.h"

namespace {

using engine_test::Engine;
using engine_test::Picture;
using testsupport::TempMovie;
using testsupport::Zip;
using testsupport::ZipEntry;

class Containers : public Engine {
 protected:
  // Frames `frames` of the movie at `path`, in a player of its own.
  std::vector<std::vector<std::uint32_t>> Frames(const std::string& path, const std::vector<int>& frames) {
    if (player.handle) VPW_Destroy(&player);
    Picture* b = nullptr;
    Open(path, &b);
    std::vector<std::vector<std::uint32_t>> drawn;
    if (!b) return drawn;
    EXPECT_EQ(VPW_TotalFrames(&player), 50) << path;
    for (int frame : frames) {
      std::fill(b->pixels.begin(), b->pixels.end(), 0u);
      EXPECT_EQ(VPW_GotoFrame(&player, frame), 0);
      EXPECT_EQ(Draw(*b), 0);
      drawn.push_back(b->pixels);
    }
    return drawn;
  }
};

TEST_F(Containers, EveryContainerUnderAnyNameDrawsThePlainDocumentsPixels) {
  const std::string bounce = testsupport::ReadFile(VXM_SAMPLES "/bounce.json");  // 1920 x 1080, 50 frames
  const std::vector<int> frames{0, 13, 49};
  const auto expected = Frames(VXM_SAMPLES "/bounce.json", frames);
  ASSERT_EQ(expected.size(), frames.size());
  ASSERT_NE(expected[0], expected[1]);  // the animation moves
  const std::string tgs = testsupport::Gzip(bounce), lottie = testsupport::DotLottie(bounce, "bounce");
  const std::string version2 = Zip(
      {ZipEntry::Deflated("manifest.json", R"({"version":"2","animations":[{"id":"x"}],"initial":{"animation":"x"}})"),
       ZipEntry::Stored("a/x.json", bounce)});
  struct Case {
    const char* name;
    const std::string& bytes;
    const char* extension;
  } const cases[] = {
      {"a .tgs", tgs, ".tgs"},           {"a gzip named .lottie", tgs, ".lottie"},
      {"a gzip named .json", tgs, ".json"}, {"a gzip without extension", tgs, ""},
      {"a .lottie", lottie, ".lottie"},  {"a dotLottie named .tgs", lottie, ".tgs"},
      {"a dotLottie named .vxm", lottie, ".vxm"}, {"a second-version dotLottie", version2, ".zip"},
      {"a plain document named .tgs", bounce, ".tgs"}, {"a plain document named .lottie", bounce, ".lottie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempMovie file(c.bytes, "container", c.extension);
    EXPECT_TRUE(Frames(file.Path(), frames) == expected);
  }
}

TEST_F(Containers, AHostileContainerIsRefusedWithTheLoadersCodeAndThePath) {
  std::uint32_t crc = 0;
  const std::string zeros = testsupport::DeflatedZeros(256, crc);
  const std::string bomb = testsupport::GzipOf(zeros, 256u << 20, crc);
  const std::string escape =
      Zip({ZipEntry::Deflated("manifest.json", testsupport::Manifest({"a"})), ZipEntry::Stored("images/../../a.png", "")});
  struct Case {
    const char* name;
    const std::string& bytes;
    VPError error;
    const char* where;
  } const cases[] = {{"a gzip bomb", bomb, 14, ""}, {"a name leaving the archive", escape, 12, "images/../../a.png"}};
  ASSERT_EQ(VPW_NewWithCallbacks(&player, testsupport::EngineCallbacks()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempMovie file(c.bytes, "hostile", ".lottie");
    EXPECT_EQ(VPW_LoadMovie(&player, 0, file.Path().c_str(), true), c.error);
    EXPECT_NE(vexel::control::LastError().find(file.Path() + ": "), std::string::npos) << vexel::control::LastError();
    const auto found = vexel::control::CheckMovie(file.Path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].code, c.error);
    EXPECT_EQ(found[0].where, c.where);
  }
}

}  // namespace
