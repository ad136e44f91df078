// The guard between Lottie assets and the disk: the files it reads itself
// (only inside the document's folder, only regular files, never waiting on
// one), and how it rewrites or refuses what each asset names.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>

#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "File.h"
#include "LottieAssets.h"
#include "LottieRefusal.h"
#include "support/HostileLotties.h"

namespace {

// What the guard says of an absolute path (on Windows: C:/...).
#if defined(_WIN32)
constexpr const char* kAbsolute = "the path names a drive";
#else
// A fragment of the message, looked up with find, so the words around it can change without
// breaking the tests.
constexpr const char* kAbsolute = "absolute";
#endif

using vexel::LoadError;
using json = vexel::OrderedJson;

// A folder "document" for one test, with a picture inside and one beside it.
class Folders : public testing::Test {
 protected:
  // Builds root/outside.png and root/document/images/green.png, which the tests extend with their
  // own files. Anything a test adds must stay below root, since that is the tree TearDown deletes.
  void SetUp() override {
    // The random suffix gives each test its own tree, so tests running in parallel neither see nor
    // delete each other's files.
    root = std::filesystem::path(testing::TempDir()) / ("vxm_assets_" + std::to_string(std::random_device()()));
    document = root / "document";
    // Creates root, document and images in one call. It has to come before the writes, because
    // opening an ofstream does not create folders.
    std::filesystem::create_directories(document / "images");
    green = testsupport::SolidPng(2, 2, 0x00ff00ff);
    Write(document / "images" / "green.png", green);
    // Holds the same bytes as the picture inside, so a refusal of this file can come from its
    // place alone and not from its content.
    Write(root / "outside.png", green);
  }
  // The error_code overload keeps a failed cleanup from throwing out of the fixture. remove_all
  // deletes symbolic links without following them, so a link back up to root does no harm here.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  // Binary mode keeps Windows from changing newline bytes inside a PNG. The temporary stream
  // closes at the end of the statement, so the file is complete before a test reads it.
  static void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  vexel::LoadResult Read(const std::string& relative, std::string& bytes, std::size_t maxBytes = 1 << 20) {
    return vexel::ReadFileInFolder(document.string(), relative, maxBytes, bytes);
  }
  std::filesystem::path root, document;
  std::string green;
};

TEST_F(Folders, ReadsRegularFilesInsideTheFolderOnly) {
  std::filesystem::create_directories(document / "empty");
  // Twice the limit of 1000 bytes that the loop below passes to Read, so this file is refused for
  // its size although its path is fine. The green picture has to stay under that limit.
  Write(document / "notes.txt", std::string(2000, 'x'));
#if !defined(_WIN32)
  std::filesystem::create_symlink(document / "images" / "green.png", document / "link.png");
  std::filesystem::create_symlink(root / "outside.png", document / "out.png");
  // "up/outside.png" contains no "..", so its text looks harmless; that it leaves the folder shows
  // only once the link is resolved.
  std::filesystem::create_directory_symlink(root, document / "up");
  // Mode 0600 lets the owner read and write, so missing permission cannot be what gets the FIFO
  // refused.
  ASSERT_EQ(::mkfifo((document / "fifo.png").c_str(), 0600), 0);
  // A socket cannot be opened at all: the open's own reason is given.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // Zeroed first because string::copy below adds no terminator: the NUL after the path comes from
  // here.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (document / "socket.png").string();
  // Strictly less, to leave room for that NUL. A long temporary folder fails here with a clear
  // message.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  // bind creates the socket's file, which stays on disk after the descriptor is closed, so the
  // case below still finds it.
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(listener);
#endif
  // Cases that succeed leave the reason empty. The NUL case passes its length, 16 + 1 + 4 = 21,
  // because a string built from the bare literal would end at the NUL.
  struct Case {
    const char* name;
    std::string relative;
    LoadError error;
    const char* reason = "";  // words of the refusal
  } cases[] = {
    {"a file in a subfolder", "images/green.png", LoadError::kNone},
    {"a path through \".\"", "./images/./green.png", LoadError::kNone},
    {"a file too large", "notes.txt", LoadError::kOutOfRange, "larger than"},
    {"no such file", "images/red.png", LoadError::kMissing, "no file at"},
    {"an empty path", "", LoadError::kUnreadable, "empty"},
    {"an absolute path", (root / "outside.png").string(), LoadError::kUnreadable, kAbsolute},
    {"a path that climbs out", "../outside.png", LoadError::kUnreadable, "climbs out"},
    {"a path that climbs out and back", "images/../../document/images/green.png", LoadError::kUnreadable, "climbs out"},
    {"the folder itself", ".", LoadError::kUnreadable, "the folder itself"},
    // Cut at the NUL, it would name a file that is there.
    {"a path holding a NUL", std::string("images/green.png\0.txt", 21), LoadError::kUnreadable, "holds a NUL"},
    {"a folder", "empty", LoadError::kUnreadable, "is a folder"},
#if !defined(_WIN32)
    {"a link inside the folder", "link.png", LoadError::kNone},
    {"a link out of the folder", "out.png", LoadError::kUnreadable, "leads out of the folder"},
    {"a folder link out of the folder", "up/outside.png", LoadError::kUnreadable, "leads out of the folder"},
    {"a FIFO", "fifo.png", LoadError::kUnreadable, "not a regular file"},
    {"a socket", "socket.png", LoadError::kUnreadable, "cannot open \"socket.png\": "},
#else
    {"a device", "images/CON.png", LoadError::kUnreadable, "device"},
    {"a drive", "C:outside.png", LoadError::kUnreadable, "drive"},
    {"a backslash that climbs out", "..\\outside.png", LoadError::kUnreadable, "climbs out"},
#endif
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that bytes from an earlier read cannot satisfy the comparison below.
    std::string bytes;
    // A FIFO opened for reading would wait for a writer for ever.
    auto reading = std::async(std::launch::async, [&] { return Read(c.relative, bytes, 1000); });
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(30)), std::future_status::ready) << c.name;
    // get() also orders the threads: the task's writes to bytes are finished and visible after it.
    const vexel::LoadResult result = reading.get();
    EXPECT_EQ(result.error, c.error) << c.name << ": " << result.message;
    // An empty reason is found at position 0, so this holds for successful reads too.
    EXPECT_NE(result.message.find(c.reason), std::string::npos) << c.name << ": " << result.message;
    if (c.error == LoadError::kNone) {
      EXPECT_EQ(bytes, green) << c.name;
    }
  }
}

// The guard's answer for `assets`: what it makes of them, its warnings, or its refusal.
struct Guarded {
  json assets;
  // Stays empty after a refusal, since the guard then throws before its result is assigned.
  std::vector<vexel::LottiePicture> pictures;
  std::vector<vexel::LoadWarning> warnings;
  bool refused = false;
  vexel::LottieRefusal refusal{LoadError::kNone, "", ""};
};

// The text is pasted into a document unchecked, so it must be valid JSON: a parse error is thrown
// outside the try and fails the test. An empty folder means no source of pictures on disk.
Guarded Guard(const std::string& assets, const std::string& folder = "") {
  json root = json::parse(R"({"assets":)" + assets + "}");
  Guarded g;
  try {
    // Rewrites root in place, which is why the assets are taken from root afterwards and not from
    // the return value.
    g.pictures = vexel::GuardLottieAssets(
        root, folder.empty() ? vexel::PictureSource::None() : vexel::PictureSource::Folder(folder), g.warnings);
  } catch (const vexel::LottieRefusal& refusal) {
    g.refused = true;
    // Copied, because the caught exception ends with its handler while the tests still examine it.
    g.refusal = refusal;
  }
  g.assets = root["assets"];
  return g;
}

TEST_F(Folders, PicturesBesideTheDocumentAreReadByTheEngineAndEmbedded) {
  // The file's path is "u" followed by "p": "images/" and "green.png" name the picture written by
  // SetUp.
  const Guarded g = Guard(R"([{"id":"a","w":2,"h":2,"u":"images/","p":"green.png","e":0}])", document.string());
  ASSERT_FALSE(g.refused) << g.refusal.message;
  ASSERT_EQ(g.pictures.size(), 1u);
  EXPECT_EQ(g.pictures[0].width, 2u);
  EXPECT_EQ(g.pictures[0].where, "/assets/0");
  EXPECT_EQ(g.assets[0]["p"], "data:image/png;base64," + testsupport::Base64(green));
  EXPECT_EQ(g.assets[0]["e"], 1);
  EXPECT_FALSE(g.assets[0].contains("u"));

  // A regular file inside the folder, so it passes the path checks and is refused only when its
  // content is read as a picture.
  Write(document / "images" / "text.png", "not a picture");
  // The absolute path is written with generic_string, since backslashes would be taken as escapes
  // inside the JSON text.
  struct Case {
    const char* name;
    std::string asset;
    const char* reason;
  } cases[] = {
      {"a file outside the folder", R"({"id":"a","w":2,"h":2,"u":"../","p":"outside.png"})", "climbs out"},
      {"an absolute path", R"({"id":"a","w":2,"h":2,"p":")" + (root / "outside.png").generic_string() + "\"}",
       kAbsolute},
      {"a file that is not a picture", R"({"id":"a","w":2,"h":2,"u":"images/","p":"text.png"})", "size cannot be read"},
      {"no such file", R"({"id":"a","w":2,"h":2,"p":"images/red.png"})", "no file at"},
  };
  for (const auto& c : cases) {
    const Guarded refused = Guard("[" + c.asset + "]", document.string());
    EXPECT_TRUE(refused.refused) << c.name;
    EXPECT_EQ(refused.refusal.where, "/assets/0") << c.name;
    EXPECT_NE(refused.refusal.message.find(c.reason), std::string::npos) << c.name << ": " << refused.refusal.message;
  }
}

// No case here supplies a folder, so a picture given by file name is refused, while sounds,
// videos, fonts and the like are stripped and reported in a warning.
TEST(LottieAssets, EveryAssetIsRewrittenOrRefusedBeforeRlottieSeesIt) {
  const std::string uri = testsupport::PngUri(testsupport::SolidPng(3, 2, 0x00ff00ff));
  struct Case {
    const char* name;
    std::string asset;
    bool refused;
    const char* words;  // of the refusal or the warning; empty: neither
  } cases[] = {
      {"a picture in a data: URI with e 0 and a folder in u",
       R"({"id":"a","w":3,"h":2,"u":"/etc/","e":0,"p":")" + uri + "\"}", false, ""},
      {"a picture in a data: URI without an id", R"({"w":3,"h":2,"p":")" + uri + "\"}", false, ""},
      {"a precomposition", R"({"id":"c","layers":[]})", false, ""},
      {"a picture by name", R"({"id":"a","w":3,"h":2,"p":"img_0.png"})", true, "names the file \"img_0.png\""},
      {"a picture without an extension", R"({"id":"a","w":3,"h":2,"u":"images/","p":"img_0"})", true,
       "names the file \"images/img_0\""},
      {"a data: URI that is no picture", R"({"id":"a","w":3,"h":2,"e":1,"p":"data:image/png;base64,AAAA"})", true,
       "size cannot be read"},
      {"a data: picture of 30000 x 30000 in its header",
       R"({"id":"a","w":1,"h":1,"e":1,"p":")" + testsupport::PngUri(testsupport::BlankPng(30000, 30000)) + "\"}", false,
       ""},
      {"a \"p\" that is not a string", R"({"id":"a","p":7})", true, "must be a string"},
      {"a sound", R"({"id":"s","u":"/dev/","p":"zero.mp3","e":0})", false, "a sound (\"/dev/zero.mp3\") is ignored"},
      {"an embedded sound", R"({"id":"s","e":1,"p":"data:audio/mpeg;base64,AAAA"})", false,
       "a sound (embedded) is ignored"},
      {"a video", R"({"id":"v","p":"clip.MOV"})", false, "a video (\"clip.MOV\") is ignored"},
      {"a font", R"({"id":"f","p":"face.ttf"})", false, "a font"},
      {"a data source", R"({"id":"d","t":3,"u":"data/","p":"values"})", false, "a data source (\"data/values\")"},
      {"an asset of no known kind", R"({"id":"x","p":"thing"})", false, "an asset of unknown kind (\"thing\")"},
  };
  for (const auto& c : cases) {
    const Guarded g = Guard("[" + c.asset + "]");
    EXPECT_EQ(g.refused, c.refused) << c.name << ": " << g.refusal.message;
    if (g.refused) {
      EXPECT_EQ(g.refusal.error, LoadError::kMalformed) << c.name;
      // Tests for a prefix: the location may also point deeper, at a member of the asset.
      EXPECT_EQ(g.refusal.where.rfind("/assets/0", 0), 0u) << c.name;
      EXPECT_NE(g.refusal.message.find(c.words), std::string::npos) << c.name << ": " << g.refusal.message;
      continue;
    }
    const json& asset = g.assets[0];
    // Words without a refusal mean an ignored asset: exactly one warning, and the asset stays in
    // the array without its source.
    if (*c.words) {
      ASSERT_EQ(g.warnings.size(), 1u) << c.name;
      EXPECT_EQ(g.warnings[0].where, "/assets/0") << c.name;
      EXPECT_NE(g.warnings[0].message.find(c.words), std::string::npos) << c.name << ": " << g.warnings[0].message;
      // Nothing left for rlottie to read.
      EXPECT_FALSE(asset.contains("p") || asset.contains("u") || asset.contains("e")) << c.name << ": " << asset.dump();
      // The id survives, so a layer that refers to the asset still finds an entry.
      EXPECT_TRUE(asset.contains("id")) << c.name;
    } else {
      EXPECT_TRUE(g.warnings.empty()) << c.name;
      // The precomposition has no "p" and skips these checks. The picture of 30000 x 30000 gets
      // here although its asset states 1 x 1: the guard reports it and leaves its size to others.
      if (asset.contains("p")) {
        // Embedded: rlottie decodes "p" from memory, whatever "e" and "u" said.
        EXPECT_EQ(asset["e"], 1) << c.name;
        EXPECT_FALSE(asset.contains("u")) << c.name;
        EXPECT_EQ(g.pictures.size(), 1u) << c.name;
      }
    }
  }
  // An object in place of the array is refused as a whole, even though its member is no asset at
  // all.
  const Guarded notAnArray = Guard(R"({"a":1})");
  EXPECT_TRUE(notAnArray.refused);
}

}  // namespace
