// The two ways a Lottie document opens: checked from its compact reading,
// rlottie reading its text as written, or through the full reader, rlottie
// reading the document written out again. Every document of the repository
// and a table of refused ones open the same both ways: the same result,
// message, warnings and notes, the same movie, the same frame drawn.
#include <gtest/gtest.h>

#include <rlottie.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../bench/ExportedLottie.h"
#include "../../bench/MeltDocuments.h"
#include "CompactJson.h"
#include "LottieMovie.h"
#include "LottieRewrites.h"
#include "Dialect.h"
#include "Movie.h"
#include "support/KeptDocuments.h"

namespace {

using vexel::LoadResult;
using vexel::LoadWarning;
using vexel::Movie;

struct Opened {
  LoadResult result;
  Movie movie;
};

// Opens `text` through the compact reading where the engine would.
Opened OpenAsTheEngineDoes(const std::string& text) {
  Opened opened;
  opened.result = vexel::LoadLottie(text, opened.movie);
  return opened;
}

// Opens `text` through the full reader: the reading given is empty.
Opened OpenThroughTheFullReader(const std::string& text) {
  Opened opened;
  vexel::CompactDocument none;
  opened.result = vexel::LoadLottie(text, none, opened.movie, vexel::PictureSource::None());
  return opened;
}

std::string Shown(const std::vector<LoadWarning>& warnings) {
  std::string shown;
  for (const LoadWarning& w : warnings) {
    shown += (w.kind == LoadWarning::Kind::kNote ? "note " : "warning ") + w.where + " | " + w.message + " | " +
             w.pointer + " | " + std::to_string(w.count) + "\n";
  }
  return shown;
}

std::vector<std::uint32_t> Frame(const Movie& movie, std::size_t frame) {
  const std::size_t w = std::size_t(movie.width), h = std::size_t(movie.height);
  std::vector<std::uint32_t> pixels(w * h);
  rlottie::Surface surface(pixels.data(), w, h, w * 4);
  movie.lottie->animation->renderSync(frame, surface, false);
  return pixels;
}

// Whether the engine checks `text` from its compact reading.
bool ChecksFromTheCompactReading(const std::string& text) {
  vexel::CompactDocument document;
  std::vector<LoadWarning> notes;
  return document.Read(text, vexel::kLottieLimits.json) == vexel::CompactRead::kRead &&
         document.root().is_object() && !vexel::LottieMayNeedRewritingBeyondNoise(document, notes);
}

// Whether the document opened the same both ways; what differs is added to
// the test's failures under `name`.
void ExpectTheSameBothWays(const std::string& name, const std::string& text, bool* compared = nullptr) {
  SCOPED_TRACE(name);
  const Opened fast = OpenAsTheEngineDoes(text);
  const Opened full = OpenThroughTheFullReader(text);
  EXPECT_EQ(int(fast.result.error), int(full.result.error)) << fast.result.message << " / " << full.result.message;
  EXPECT_EQ(fast.result.message, full.result.message);
  EXPECT_EQ(fast.result.where, full.result.where);
  EXPECT_EQ(fast.result.line, full.result.line);
  EXPECT_EQ(fast.result.column, full.result.column);
  EXPECT_EQ(Shown(fast.result.warnings), Shown(full.result.warnings));
  if (fast.result.error != vexel::LoadError::kNone || full.result.error != vexel::LoadError::kNone) return;
  EXPECT_EQ(fast.movie.width, full.movie.width);
  EXPECT_EQ(fast.movie.height, full.movie.height);
  EXPECT_EQ(fast.movie.frameRate, full.movie.frameRate);
  EXPECT_EQ(fast.movie.frameCount, full.movie.frameCount);
  EXPECT_EQ(fast.movie.name, full.movie.name);
  ASSERT_TRUE(fast.movie.lottie && full.movie.lottie);
  EXPECT_EQ(fast.movie.lottie->maxRenderPixels, full.movie.lottie->maxRenderPixels);
  // One frame inside, at the stage's size where it is small enough to draw here.
  if (std::int64_t(fast.movie.width) * fast.movie.height <= 4096 * 4096) {
    const std::size_t frame = std::size_t(fast.movie.frameCount / 3);
    EXPECT_TRUE(Frame(fast.movie, frame) == Frame(full.movie, frame)) << "frame " << frame << " differs";
  }
  if (compared) *compared = true;
}

TEST(LottieOpenPaths, EveryKeptDocumentOpensTheSameBothWays) {
  std::size_t documents = 0, opened = 0;
  testsupport::ForEachKeptFile([&](const std::filesystem::path& path, const std::string& text) {
    if (!testsupport::LooksLikeLottie(text)) return;
    ++documents;
    bool compared = false;
    ExpectTheSameBothWays(path.string(), text, &compared);
    opened += compared;
  });
  EXPECT_GT(documents, 30u);
  EXPECT_GT(opened, documents / 2) << opened << " of " << documents << " opened";
}

// The benchmarks' documents: a large export with precompositions, masks and
// keyframes, and the melt benchmark's small and medium ones.
TEST(LottieOpenPaths, TheBenchmarksDocumentsOpenTheSameBothWays) {
  ExpectTheSameBothWays("a large export", bench::ExportedLottie());
  for (const meltbench::Recipe& recipe : {meltbench::Recipe{"small", 512, 512, 60, 30, 2, 1, 2, 20, 6},
                                          meltbench::Recipe{"medium", 1280, 720, 120, 30, 8, 2, 4, 20, 10}}) {
    ExpectTheSameBothWays(recipe.name, meltbench::LottieWriter(recipe).Document());
  }
}

// A small document with `layers` (a JSON array's inside) and `header`
// members in front of the usual ones.
std::string Document(const std::string& layers, const std::string& header = "") {
  return R"({)" + header + R"("v":"5.7.4","fr":30,"ip":0,"op":60,"w":64,"h":48,"nm":"t","layers":[)" + layers + "]}";
}

std::string ShapeLayer(const std::string& shapes, const std::string& extra = "") {
  return R"({"ty":4,"ind":1,"ip":0,"op":60,"st":0,"ks":{"o":{"a":0,"k":100},"p":{"a":0,"k":[32,24]}},)" + extra +
         R"("shapes":[)" + shapes + "]}";
}

const char* const kRect = R"({"ty":"rc","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[20,20]},"r":{"a":0,"k":0}})";
const char* const kFill = R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100}})";

TEST(LottieOpenPaths, RefusalsAndFindingsAreTheSameBothWays) {
  const std::string drawn = std::string(kRect) + "," + kFill;
  std::string manyLayers;
  for (int i = 0; i < 10001; ++i) manyLayers += std::string(i ? "," : "") + R"({"ty":3,"ip":0,"op":60,"st":0,"ks":{}})";
  // Each case's path: checked from the compact reading, or through the full
  // reader (what the pass or the guard rewrites, and what the compact reader
  // leaves to the full one).
  const struct Case {
    const char* name;
    bool compact;
    std::string text;
  } cases[] = {
      {"drawn", true, Document(ShapeLayer(drawn))},
      {"float noise of op", false, R"({"v":"5.7.4","fr":30,"ip":0,"op":59.9999999,"w":64,"h":48,"layers":[)" +
                                ShapeLayer(drawn) + "]}"},
      {"float noise truncated alike", true, R"({"v":"5.7.4","fr":30,"ip":0,"op":60.0000001,"w":64,"h":48,"layers":[)" +
                                          ShapeLayer(drawn) + "]}"},
      // Let through as noise, then refused: worded as the full reader's path words it.
      {"float noise that meets ip", true, R"({"v":"5.7.4","fr":30,"ip":0,"op":0.0004,"w":64,"h":48,"layers":[]})"},
      {"float noise beyond the frame limit", true, R"({"v":"5.7.4","fr":30,"ip":0,"op":1000000.0004,"w":64,"h":48,"layers":[]})"},
      {"a stage side written 64.0", false, R"({"v":"5.7.4","fr":30,"ip":0,"op":60,"w":64.0,"h":48,"layers":[]})"},
      {"no version", false, R"({"fr":30,"ip":0,"op":60,"w":64,"h":48,"layers":[)" + ShapeLayer(drawn) + "]}"},
      {"a version that is a number", true, R"({"v":5,"fr":30,"ip":0,"op":60,"w":64,"h":48,"layers":[]})"},
      {"no layers", true, R"({"v":"5.7.4","fr":30,"ip":0,"op":60,"w":64,"h":48})"},
      {"layers not an array", true, R"({"v":"5.7.4","fr":30,"ip":0,"op":60,"w":64,"h":48,"layers":{}})"},
      {"a stage of 0", true, R"({"v":"5.7.4","fr":30,"ip":0,"op":60,"w":0,"h":48,"layers":[]})"},
      {"a stage beyond the limit", true, R"({"v":"5.7.4","fr":30,"ip":0,"op":60,"w":9000,"h":9000,"layers":[]})"},
      {"a rate of 0", true, R"({"v":"5.7.4","fr":0,"ip":0,"op":60,"w":64,"h":48,"layers":[]})"},
      {"ip after op", true, R"({"v":"5.7.4","fr":30,"ip":60,"op":0,"w":64,"h":48,"layers":[]})"},
      {"a repeater of 1001 copies", true,
       Document(ShapeLayer(drawn + R"(,{"ty":"rp","c":{"a":0,"k":1001},"o":{"a":0,"k":0},"tr":{}})"))},
      {"a star of 1001 points", true, Document(ShapeLayer(R"({"ty":"sr","sy":1,"pt":{"a":0,"k":1001}},)" + std::string(kFill)))},
      {"nested repeaters", true, Document(ShapeLayer(R"({"ty":"gr","it":[{"ty":"gr","it":[)" + drawn +
                                               R"(,{"ty":"rp","c":{"a":0,"k":400},"tr":{}}]},{"ty":"rp","c":{"a":0,"k":400},"tr":{}}]})"))},
      {"more than 10000 layers", true, Document(manyLayers)},
      {"a number beyond the limit", false, Document(ShapeLayer(drawn, R"("sw":2e7,)"))},
      {"a number beyond the limit in a flat array", true, Document(ShapeLayer(drawn, R"("xs":[1,2,-3e7],)"))},
      {"a number beyond a double", false, Document(ShapeLayer(drawn, R"("xs":[1e999],)"))},
      {"a member named twice", false, Document(ShapeLayer(drawn, R"("nm":"a","nm":"b",)"))},
      {"not JSON", false, Document(ShapeLayer(drawn)) + ","},
      {"undrawn features", true, Document(ShapeLayer(drawn, R"("bm":3,"ef":[{"ty":5}],)"))},
      {"an expression", false, Document(ShapeLayer(drawn, R"j("ks":{"o":{"a":0,"k":100,"x":"wiggle(1,2)"}},)j"))},
      {"a loop", false, Document(ShapeLayer(drawn, R"j("ks":{"o":{"a":1,"k":[{"t":0,"s":[0]},{"t":10,"s":[100]}],"x":"loopOut('cycle')"}},)j"))},
      {"a budget refused", true, Document(ShapeLayer(R"({"ty":"gr","it":[)" + drawn +
                                               R"(,{"ty":"rp","c":{"a":0,"k":1000},"tr":{}}]},{"ty":"rp","c":{"a":0,"k":99},"tr":{}})"))},
      {"a picture asset", false, R"({"v":"5.7.4","fr":30,"ip":0,"op":60,"w":64,"h":48,"assets":[{"id":"i","w":4,"h":4,"p":"a.png","u":""}],"layers":[]})"},
      {"a string with escapes", true, Document(ShapeLayer(drawn), R"("mn":"a\"b\u00e9",)")},
      {"a byte order mark", false, "\xEF\xBB\xBF" + Document(ShapeLayer(drawn))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChecksFromTheCompactReading(c.text), c.compact) << c.name;
    ExpectTheSameBothWays(c.name, c.text);
  }
}

// A text's dialect, told from its compact reading where it names no format,
// is the one DialectOf tells from its top-level names.
TEST(LottieOpenPaths, TheDialectIsTheSameFromTheReadingAsFromTheTopLevelNames) {
  const std::string lottie = Document(ShapeLayer(std::string(kRect) + "," + kFill));
  const std::string cases[] = {
      lottie,
      R"({"format":"vxm",)" + lottie.substr(1),                    // named at the top level
      R"({"f\u006frmat":"vxm",)" + lottie.substr(1),              // spelt with an escape
      Document(ShapeLayer(kFill, R"("format":"x",)")),             // named inside a layer only
      Document(ShapeLayer(kFill, R"("nm":"format",)")),            // a string that says it
      R"({"version":1,"width":8,"height":8,"frameRate":30,"frameCount":1,"shapes":[{"layers":[]}]})",
      R"({"v":"5.7.4","fr":30,"ip":0,"op":60,"w":64,"h":48,"a":{"layers":[]}})",  // layers nested only
      R"(["layers"])",
      "format",
      "",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 80));
    Movie movie;
    const LoadResult result = vexel::LoadMovieText(text, movie);
    const bool asLottie = movie.lottie != nullptr || result.reason.rfind("Lottie: ", 0) == 0;
    EXPECT_EQ(asLottie, vexel::DialectOf(text) == vexel::Dialect::kLottie) << result.message;
  }
}

// The compact reading numbers at most 65535 member names: a document with
// more is refused, saying so, on either path.
TEST(LottieOpenPaths, MoreDifferentMemberNamesThanTheReadingNumbersAreRefusedSayingSo) {
  std::string names;
  for (int i = 0; i < 70000; ++i) {
    names += (i % 100 == 0 ? std::string(i ? "}," : "") + "{" : std::string(",")) + "\"n" + std::to_string(i) + "\":0";
  }
  const std::string text = Document(ShapeLayer(kFill, R"("many":[)" + names + "}],"));
  const Opened opened = OpenAsTheEngineDoes(text);
  EXPECT_EQ(opened.result.error, vexel::LoadError::kOutOfRange);
  EXPECT_EQ(opened.result.reason, "Lottie: the document names more than 65535 different members");
  ExpectTheSameBothWays("70000 names", text);
}

}  // namespace
