// Hostile Lottie documents through the loaded module, under a ceiling on
// memory (MemoryCeiling.cpp): each is refused by the engine's budget with its
// message before rlottie reads it, or renders within the budget; and no
// document makes rlottie read a file, however its assets name one.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "e2e/ModuleFixture.h"
#include "support/HostileLotties.h"

namespace {

using namespace e2e;
using namespace testsupport::lottie;
using testsupport::BlankPng;
using testsupport::PngUri;
using testsupport::SolidPng;

// A case that takes this long hangs: a document past the budget can take
// minutes a frame. The sanitizers' builds draw ten to twenty times slower, and
// on a busy machine slower still.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr std::chrono::seconds kHangLimit(600);
#else
constexpr std::chrono::seconds kHangLimit(60);
#endif

// Ends the process when a case hangs: a document past the budget can take
// minutes a frame, or block on a FIFO for ever.
class Watchdog {
 public:
  explicit Watchdog(std::string name, std::chrono::seconds limit = kHangLimit)
      : thread([this, name = std::move(name), limit] {
          std::unique_lock<std::mutex> lock(mutex);
          if (!wake.wait_for(lock, limit, [this] { return done; })) {
            std::fprintf(stderr, "hung: %s\n", name.c_str());
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    wake.notify_one();
    thread.join();
  }

 private:
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  std::thread thread;
};

// A folder of its own for one test, removed after it.
struct TempFolder {
  TempFolder() {
    static int counter = 0;
    path = std::filesystem::path(testing::TempDir()) /
           ("vxm_lottie_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            std::to_string(std::random_device()()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }
  std::string Path() const { return path.string(); }
  std::filesystem::path path;
};

constexpr std::uint32_t kGreen = 0xFF00FF00;

class HostileLottie : public Module {
 protected:
  // Opens `text` as the host does: the module's answer, with the engine's
  // load result and message. A document that opens is drawn too, so that
  // what it costs shows.
  std::int32_t Open(const std::string& text, std::int32_t& loadResult, std::string& message) {
    TempMovie movie(text, "hostile_lottie", ".json");
    host::HostFile file(*host, movie.Path(), 1);
    vexel::control::ClearJournal();
    const std::int32_t result = file.Open();
    const auto loads = vexel::control::Calls("VPW_LoadMovie");
    loadResult = loads.empty() ? -1 : loads[0].result;
    message = vexel::control::LastError();
    if (result == 0 && file.Describe() == 0) {
      Picture frame(file.Clip().width, file.Clip().height);
      file.RenderIntoBuffer(0, 100, frame.Bytes(), frame.rowBytes, frame.width, frame.height);
    }
    return result;
  }
  // Opens `path` and answers its first frame.
  Picture FirstFrame(const std::string& path, int width, int height) {
    host::HostFile& file = OpenMovie(path);
    Picture frame(width, height);
    EXPECT_EQ(file.RenderIntoBuffer(0, 100, frame.Bytes(), frame.rowBytes, width, height), 0);
    return frame;
  }
  // How many pixels of `frame` are not `colour` (within what filtering a
  // stretched picture changes).
  static int Unlike(const Picture& frame, std::uint32_t colour) {
    int wrong = 0;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) wrong += !Near(frame.At(x, y), colour);
    }
    return wrong;
  }
  static bool Near(std::uint32_t pixel, std::uint32_t colour) {
    for (int shift = 0; shift < 32; shift += 8) {
      if (std::abs(int((pixel >> shift) & 0xff) - int((colour >> shift) & 0xff)) > 4) return false;
    }
    return true;
  }
};

std::string Numbered(int count, const std::function<std::string(int)>& layer) {
  std::string all;
  for (int i = 0; i < count; ++i) all += (i ? "," : "") + layer(i + 1);
  return all;
}

TEST_F(HostileLottie, DocumentsBeyondTheBudgetAreRefusedBeforeRlottieReadsThem) {
  // Each of these took gigabytes or minutes a frame before the budget, and
  // would end this process under its ceiling.
  const std::string star =
      R"({"ty":"gr","it":[)" + Star(1000) + "," + Fill() + "," + Repeater(1000) + R"(,{"ty":"tr"}]})";
  const std::string repeatedStars =
      R"([{"id":"r","layers":[)" + ShapeLayer(Star(50) + "," + Fill() + "," + Repeater(1000)) + "]}]";
  const std::string eightPictures = [] {
    std::string assets;
    for (int i = 0; i < 8; ++i) {
      assets += (i ? "," : "") +
                ImageAsset("p" + std::to_string(i), 2100, 2100, R"("e":1,"p":")" + PngUri(BlankPng(2100, 2100)) + "\"");
    }
    return "[" + assets + "]";
  }();
  const std::string mattes = Numbered(300, [](int i) {
    return ShapeLayer(Rect(4) + "," + Fill(), i, Transform(), i % 2 ? R"(,"td":1)" : R"(,"tt":1)");
  });
  const std::string dashes =
      R"(,"d":[{"n":"d","v":{"a":0,"k":0.00001}},{"n":"g","v":{"a":0,"k":0.00001}},{"n":"o","v":{"a":0,"k":0}}]})";
  const std::string dashedStroke = Stroke(2).substr(0, Stroke(2).size() - 1) + dashes;
  const std::string negativeDash =
      Stroke(2).substr(0, Stroke(2).size() - 1) + R"(,"d":[{"n":"d","v":{"a":0,"k":-5}},{"n":"g","v":{"a":0,"k":5}}]})";
  const std::string tilted =
      R"({"o":{"a":0,"k":100},"p":{"a":0,"k":[32,24]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},)"
      R"("ry":{"a":0,"k":80}})";
  struct Case {
    const char* name;
    std::string text;
    const char* message;  // the budget's words
  } cases[] = {
      {"nested precompositions used many times", NestedPrecompositions(8, 10), "more than 20000 layer instances"},
      {"repeaters inside a precomposition used many times",
       Document("[" + Numbered(300, [](int i) { return PrecompLayer("r", i); }) + "]", repeatedStars),
       "points for each frame"},
      {"a star repeated past the budget", Document("[" + ShapeLayer(star + "," + Repeater(100)) + "]"), "shape items"},
      {"a picture of 23000 x 23000, 2 GB decoded and copied",
       Document("[" + ImageLayer("i") + "]",
                "[" + ImageAsset("i", 23000, 23000, R"("e":1,"p":")" + PngUri(BlankPng(23000, 23000)) + "\"") + "]"),
       "a picture of 23000 x 23000 pixels is larger than the limit"},
      // The decoder itself refuses pictures of more than 2^31 bytes.
      {"a picture whose header states 30000 x 30000",
       Document("[" + ImageLayer("i") + "]",
                "[" + ImageAsset("i", 30000, 30000, R"("e":1,"p":")" + PngUri(BlankPng(30000, 30000)) + "\"") + "]"),
       "a picture of 30000 x 30000 pixels is larger than the limit"},
      {"eight pictures over the total", Document("[" + ImageLayer("p0") + "]", eightPictures), "the pictures hold"},
      {"a huge layer scale with a wide stroke",
       Document("[" + ShapeLayer(Rect(40) + "," + Stroke(1e6), 1, Transform(1e7, 32, 24)) + "]"),
       "drawing a frame would take about"},
      // A trim path that does not converge is bounded inside rlottie (its VBezier::tAtLength).
      {"track mattes whose surfaces exceed the memory", Document("[" + mattes + "]", "[]", 1920, 1080),
       "MiB of memory"},
      {"dashes a hundred-thousandth of their path", Document("[" + ShapeLayer(Rect(40) + "," + dashedStroke) + "]"),
       "drawing a frame would take about"},
      {"a dash shorter than 0", Document("[" + ShapeLayer(Rect(40) + "," + negativeDash) + "]"), "shorter than 0"},
      {"precompositions that use each other",
       Document("[" + PrecompLayer("a") + "]", R"([{"id":"a","layers":[)" + PrecompLayer("b") +
                                                   R"(]},{"id":"b","layers":[)" + PrecompLayer("a") + "]}]"),
       "use one another in a cycle"},
      {"a 3D rotation that brings its content to the eye",
       Document("[" + ShapeLayer(Rect(4000) + "," + Fill(), 1, tilted) + "]"), "3D rotation"},
  };
  for (const auto& c : cases) {
    Watchdog watchdog(c.name);
    std::int32_t load = 0;
    std::string message;
    EXPECT_EQ(Open(c.text, load, message), 5) << c.name;
    EXPECT_EQ(load, 14) << c.name << ": " << message;
    // The budget's own message: not a failed allocation caught on the way.
    EXPECT_NE(message.find(": Lottie: "), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    EXPECT_TRUE(vexel::control::Calls("VPW_DrawScreen").empty()) << c.name;
  }
}

TEST_F(HostileLottie, DocumentsWithinTheBudgetRenderAndAZoomDrawsNoLargerThanItAllows) {
  // Three levels of precompositions of ten uses each (1110 layers), and 30
  // track mattes of the stage's size: within the budget at the stage's size.
  TempMovie nested(NestedPrecompositions(3, 10), "nested", ".json");
  const Picture frame = FirstFrame(nested.Path(), 64, 48);
  EXPECT_TRUE(Near(frame.At(0, 0), testsupport::kRed)) << std::hex << frame.At(0, 0);

  const std::string mattes = Numbered(60, [](int i) {
    return ShapeLayer(Rect(2048, 512, 512) + "," + Fill(), i, Transform(), i % 2 ? R"(,"td":1)" : R"(,"tt":1)");
  });
  TempMovie matted(Document("[" + mattes + "]", "[]", 1024, 1024), "mattes", ".json");
  host::HostFile& file = OpenMovie(matted.Path());
  // Four times the stage along each axis: 30 pairs of surfaces of 4096 x 4096
  // would be 3.8 GB; the budget lets the engine draw the stage smaller and
  // stretch it.
  Watchdog watchdog("a zoomed camera on track mattes");
  const float transform[3][3] = {{4, 0, 0}, {0, 4, 0}, {0, 0, 1}};
  const std::int32_t rect[4] = {0, 0, 4096, 4096};
  Picture zoomed(4096, 4096);
  EXPECT_EQ(file.RenderIntoBufferTransformed(0, 100, zoomed.Bytes(), zoomed.rowBytes, transform, rect), 0);
  EXPECT_TRUE(Near(zoomed.At(2048, 2048), testsupport::kRed)) << std::hex << zoomed.At(2048, 2048);
}

TEST_F(HostileLottie, AssetsThatNameFilesOutsideTheFolderAreRefusedWithThePath) {
  TempFolder folder;
  // Paths as a document writes them, with forward slashes (JSON reads a backslash as an escape).
  auto slashed = [](std::string path) {
    for (char& c : path) c = c == '\\' ? '/' : c;
    return path;
  };
  const std::string green = slashed(folder.Write("green.png", SolidPng(64, 48, 0x00ff00ff)));
  const std::string dir = slashed(folder.Path()) + "/";
  // The document lies in another folder: only paths inside that one are read.
#if defined(_WIN32)
  const char* absolute = "the path names a drive";  // C:/...
  constexpr bool kWindows = true;
#else
  const char* absolute = "the path is absolute";
  constexpr bool kWindows = false;
#endif
  struct Case {
    const char* name;
    std::string asset;
    std::string named;  // the path the message names
    std::int32_t load;  // the loader's code
    const char* reason;
  } cases[] = {
      {"an absolute path", ImageAsset("i", 64, 48, R"("e":0,"p":")" + green + "\""), green, 11, absolute},
      {"a path with no id", ImageAsset("", 64, 48, R"("p":")" + green + "\""), green, 11, absolute},
      {"a folder in u", ImageAsset("i", 64, 48, R"("u":")" + dir + R"(","p":"green.png")"), green, 11, absolute},
      {"a path with e 1", ImageAsset("i", 64, 48, R"("u":")" + dir + R"(","p":"green.png","e":1)"), green, 11, absolute},
      {"a relative path to no file", ImageAsset("i", 64, 48, R"("u":"images/","p":"green.png","e":0)"),
       "images/green.png", 10, "no file at"},
      // On Windows the colon of "dat:" names a stream, and "C:" a drive.
      {"a path that only looks like a URI", ImageAsset("i", 64, 48, R"("p":"dat:)" + green + "\""), "dat:" + green,
       kWindows ? 11 : 10, kWindows ? "names a drive or a stream" : "no file at"},
  };
  for (const auto& c : cases) {
    std::int32_t load = 0;
    std::string message;
    EXPECT_EQ(Open(Document("[" + ImageLayer("i") + "," + ImageLayer("", 2) + "]", "[" + c.asset + "]"), load, message),
              5)
        << c.name;
    EXPECT_EQ(load, c.load) << c.name;
    EXPECT_NE(message.find("Lottie: an image asset: "), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(std::string(c.reason)), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find("\"" + c.named + "\""), std::string::npos) << c.name << ": " << message;
  }
}

// rlottie opens " " + "u" + "p" (its resource folder is " " when none is
// given) relative to the working folder for any image asset whose "e" is not
// a non-zero integer. These tests work in a folder of their own that holds a
// folder " ", where such a path leads.
class WorkingFolder {
 public:
  explicit WorkingFolder(const TempFolder& folder) : before(std::filesystem::current_path()) {
    std::filesystem::current_path(folder.path);
  }
  ~WorkingFolder() { std::filesystem::current_path(before); }

 private:
  std::filesystem::path before;
};

TEST_F(HostileLottie, PicturesAFileWouldHoldAreNeverRead) {
  TempFolder folder;
  WorkingFolder working(folder);
  // Red pictures where rlottie would read them: it would draw red over the
  // whole stage.
  const std::string red = SolidPng(1, 1, 0xff0000ff), greenUri = PngUri(SolidPng(1, 1, 0x00ff00ff));
#if !defined(_WIN32)  // names Windows does not allow
  folder.Write(" /beside.mp3", red);
  folder.Write(" " + greenUri, red);  // a data: URI read as a path
#endif
  struct Case {
    const char* name;
    std::string asset;
    std::uint32_t colour;  // of every pixel of the first frame
  } cases[] = {
      {"a sound that is a picture", R"({"id":"i","w":1,"h":1,"u":"/","p":"beside.mp3","e":0})", 0},
      {"a data: URI with e 0", ImageAsset("i", 1, 1, R"("e":0,"p":")" + greenUri + "\""), kGreen},
      {"a data: URI with e 1", ImageAsset("i", 1, 1, R"("e":1,"p":")" + greenUri + "\""), kGreen},
      {"a data: URI without e", ImageAsset("i", 1, 1, R"("p":")" + greenUri + "\""), kGreen},
      {"a data: URI with a folder in u", ImageAsset("i", 1, 1, R"("u":"/","p":")" + greenUri + "\""), kGreen},
  };
  for (const auto& c : cases) {
    TempMovie movie(Document("[" + ImageLayer("i", 1, 6400) + "]", "[" + c.asset + "]"), "beside", ".json");
    const Picture frame = FirstFrame(movie.Path(), 64, 48);
    EXPECT_EQ(Unlike(frame, c.colour), 0) << c.name << ": " << std::hex << frame.At(10, 10);
    files.clear();
  }
}

#if !defined(_WIN32)
TEST_F(HostileLottie, AFifoNamedByAnAssetIsNeverOpened) {
  TempFolder folder;
  WorkingFolder working(folder);
  std::filesystem::create_directories(folder.path / " ");
  const std::string picture = folder.Path() + "/ /picture.png", sound = folder.Path() + "/ /sound.mp3";
  ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(sound.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string asset;
    std::int32_t result;  // of the open
  } cases[] = {
      {"a FIFO with no id", R"({"w":8,"h":8,"p":"/picture.png"})", 5},
      {"a FIFO in u", R"({"id":"i","w":8,"h":8,"u":"/","p":"picture.png","e":0})", 5},
      {"a FIFO by its absolute path", R"({"id":"i","w":8,"h":8,"p":")" + picture + R"("})", 5},
      {"a FIFO that is a sound", R"({"id":"s","u":"/","p":"sound.mp3"})", 0},
  };
  for (const auto& c : cases) {
    Watchdog watchdog(c.name);
    // Opening the writing end without blocking succeeds only while someone
    // has the FIFO open for reading (or waits to): then it lets the reader go.
    std::atomic<bool> loading{true}, opened{false};
    std::thread writer([&] {
      while (loading) {
        for (const std::string& path : {picture, sound}) {
          const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) {
            opened = true;
            ::close(fd);
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    std::int32_t load = 0;
    std::string message;
    EXPECT_EQ(Open(Document("[" + ImageLayer("i") + "," + ImageLayer("", 2) + "," + ImageLayer("s", 3) + "]",
                            "[" + c.asset + "]"),
                   load, message),
              c.result)
        << c.name << ": " << message;
    loading = false;
    writer.join();
    EXPECT_FALSE(opened) << c.name;
  }
}
#endif

TEST_F(HostileLottie, TheCheckerReportsTheBudgetsRefusalsAndIgnoredAssetsWithTheirPlace) {
  TempMovie nested(NestedPrecompositions(8, 10), "nested", ".json");
  const auto refused = vexel::control::CheckMovie(nested.Path());
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].code, 14);
  EXPECT_EQ(refused[0].where.rfind("/assets/7/layers/", 0), 0u) << refused[0].where;
  EXPECT_NE(refused[0].message.find("more than 20000 layer instances"), std::string::npos) << refused[0].message;

  TempMovie sounds(
      Document("[" + ShapeLayer(Rect(10) + "," + Fill()) + "]",
               R"([{"id":"a","p":"aud_0.mp3","u":"audio/","e":0},{"id":"v","p":"data:video/mp4;base64,AAAA","e":1}])"),
      "sounds", ".json");
  const auto ignored = vexel::control::CheckMovie(sounds.Path());
  ASSERT_EQ(ignored.size(), 2u);
  EXPECT_EQ(ignored[0].severity, vexel::control::Diagnostic::Severity::kWarning);
  EXPECT_EQ(ignored[0].where, "/assets/0");
  EXPECT_NE(ignored[0].message.find("a sound (\"audio/aud_0.mp3\") is ignored"), std::string::npos)
      << ignored[0].message;
  EXPECT_EQ(ignored[1].where, "/assets/1");
  EXPECT_NE(ignored[1].message.find("a video (embedded) is ignored"), std::string::npos) << ignored[1].message;
}

}  // namespace
