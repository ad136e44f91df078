// A Lottie animation in a dotLottie or Telegram sticker file plays exactly as
// its plain document does, whatever the file is called; a hostile container
// is refused by the engine with the loader's code and the path.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "EngineHarness.h"
#include "support/Containers.h"
#include "support/PictureExport.h"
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

// Loads `path` into the player, failing the run if that takes more than 30
// seconds: a FIFO opened for reading would wait for a writer for ever.
VPError LoadWatched(VPP& player, const std::string& path) {
  std::promise<void> loaded;
  std::thread watchdog([done = loaded.get_future(), path]() mutable {
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      std::fprintf(stderr, "hung loading %s\n", path.c_str());
      std::abort();
    }
  });
  const VPError error = VPW_LoadMovie(&player, 0, path.c_str(), true);
  loaded.set_value();
  watchdog.join();
  return error;
}

// The picture an asset names is read from beside the document, from inside
// the dotLottie file, or (a sticker) from the document itself, and drawn alike.
TEST_F(Containers, APictureBesideInsideOrEmbeddedIsDrawnAlike) {
  const testsupport::PictureExport exported;
  std::vector<std::uint32_t> first;
  for (const std::string& path : {exported.json, exported.lottie, exported.tgs}) {
    SCOPED_TRACE(path);
    if (player.handle) VPW_Destroy(&player);
    Picture* b = nullptr;
    Open(path, &b);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(VPW_TotalFrames(&player), testsupport::PictureExport::kFrames);
    for (int frame : {0, testsupport::PictureExport::kFrames - 1}) {
      std::fill(b->pixels.begin(), b->pixels.end(), 0u);
      EXPECT_EQ(VPW_GotoFrame(&player, frame), 0);
      EXPECT_EQ(Draw(*b), 0);
      for (const auto& known : testsupport::PictureExport::kKnown) {
        EXPECT_TRUE(testsupport::PictureExport::Near(b->At(known.x, known.y), known.colour))
            << std::hex << b->At(known.x, known.y) << " at " << std::dec << known.x << ", " << known.y;
      }
    }
    if (first.empty()) first = b->pixels;
    EXPECT_TRUE(b->pixels == first);
  }
}

#if defined(_WIN32)
constexpr const char* kAbsolute = "the path names a drive";  // C:/...
#else
constexpr const char* kAbsolute = "the path is absolute";
#endif

// Every picture an asset names that is not a regular file inside the
// document's folder (or inside the archive) is refused, with its path and
// why, and never waited on.
TEST_F(Containers, APictureOutsideTheFolderOrNotAFileIsRefusedWithItsPath) {
  using testsupport::PictureExport;
  const PictureExport exported;
  exported.Write("outside.png", exported.picture);
  exported.Write("doc/images/huge.png", exported.picture + std::string(33u << 20, '\0'));
  exported.Write("doc/images/vast.png", testsupport::BlankPng(30000, 30000));  // a few bytes, 3.6 GB decoded
  const std::string outside = (exported.folder / "outside.png").generic_string();
#if !defined(_WIN32)
  std::filesystem::create_symlink(outside, exported.folder / "doc" / "images" / "out.png");
  ASSERT_EQ(::mkfifo((exported.folder / "doc" / "images" / "fifo.png").c_str(), 0600), 0);
#endif
  auto named = [](const std::string& u, const std::string& p) {
    return PictureExport::Document(R"("u":")" + u + R"(","p":")" + p + R"(","e":0)");
  };
  struct Case {
    const char* name;
    std::string file;  // inside the folder "doc"
    std::string bytes;
    VPError error;
    const char* words;  // of the refusal, after the path it names
  } const cases[] = {
      {"a path that climbs out", "a.json", named("images/", "../../outside.png"), 11,
       "\"images/../../outside.png\": the path climbs out of the folder"},
      {"an absolute path", "a.json", named("", outside), 11, kAbsolute},
      {"a missing picture", "a.json", named("images/", "img_9.png"), 10, "no file at \"images/img_9.png\""},
      {"a picture too large", "a.json", named("images/", "huge.png"), 14, "\"images/huge.png\" is larger than 32 MiB"},
      {"a picture of too many pixels", "a.json", named("images/", "vast.png"), 14,
       "a picture of 30000 x 30000 pixels is larger than the limit"},
#if !defined(_WIN32)
      {"a link out of the folder", "a.json", named("images/", "out.png"), 11,
       "\"images/out.png\": it leads out of the folder"},
      {"a FIFO", "a.json", named("images/", "fifo.png"), 11, "\"images/fifo.png\" is not a regular file"},
#endif
      {"a dotLottie picture not in the archive", "a.lottie",
       testsupport::DotLottie(named("/images/", "img_0.png"), "a"), 10,
       "names the file \"/images/img_0.png\", which is not among the dotLottie file's pictures"},
      {"a dotLottie picture only beside it", "b.lottie", testsupport::DotLottie(named("images/", "huge.png"), "b"), 10,
       "which is not among the dotLottie file's pictures"},
      {"a sticker naming a file", "a.tgs", testsupport::Gzip(named("images/", "img_0.png")), 12,
       "names the file \"images/img_0.png\"; a Telegram sticker holds only pictures embedded"},
  };
  ASSERT_EQ(VPW_NewWithCallbacks(&player, testsupport::EngineCallbacks()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = exported.Write("doc/" + c.file, c.bytes);
    EXPECT_EQ(LoadWatched(player, path), c.error);
    const std::string error = vexel::control::LastError();
    EXPECT_NE(error.find(path + ": Lottie: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
    EXPECT_NE(error.find("(at /assets/0)"), std::string::npos) << error;
  }
}

}  // namespace
