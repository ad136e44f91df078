// rlottie's model built from the engine's compact reading of a document
// (loadFromEvents, a patch of ours) against the model rlottie builds from
// the same text itself: the same animation, drawn the same, for every
// document of the repository the engine opens and for the forms of values
// a reading hands over.
#include <gtest/gtest.h>

#include <rlottie.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../bench/ExportedLottie.h"
#include "CompactJson.h"
#include "Dialect.h"
#include "LottieEvents.h"
#include "LottieMovie.h"
#include "Movie.h"
#include "support/KeptDocuments.h"

namespace {

using vexel::CompactDocument;
using vexel::CompactRead;

// A frame at most 256 pixels a side (the stage's shape kept).
std::vector<std::uint32_t> Draw(rlottie::Animation& animation, std::size_t frame) {
  std::size_t w = 0, h = 0;
  animation.size(w, h);
  const double scale = std::min(1.0, 256.0 / double(std::max<std::size_t>({w, h, 1})));
  w = std::max<std::size_t>(1, std::size_t(double(w) * scale));
  h = std::max<std::size_t>(1, std::size_t(double(h) * scale));
  std::vector<std::uint32_t> pixels(w * h);
  rlottie::Surface surface(pixels.data(), w, h, w * 4);
  animation.renderSync(frame, surface, false);
  return pixels;
}

// Both ways of building the model of `text`, compared; false where either
// makes none (nothing then to compare).
bool ExpectTheSameModel(const std::string& what, const std::string& text) {
  SCOPED_TRACE(what);
  CompactDocument document;
  if (document.Read(text, vexel::kLottieLimits.json) != CompactRead::kRead) return false;
  const auto fromEvents = vexel::LoadLottieFromDocument(document);
  EXPECT_TRUE(document.root().is_null()) << "the reading is given back";
  const auto fromText = rlottie::Animation::loadFromData(text, "", "", false);
  EXPECT_EQ(bool(fromEvents), bool(fromText));
  if (!fromEvents || !fromText) return false;
  std::size_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  fromEvents->size(w1, h1);
  fromText->size(w2, h2);
  EXPECT_EQ(w1, w2);
  EXPECT_EQ(h1, h2);
  EXPECT_EQ(fromEvents->totalFrame(), fromText->totalFrame());
  EXPECT_EQ(fromEvents->frameRate(), fromText->frameRate());
  EXPECT_EQ(fromEvents->duration(), fromText->duration());
  const auto& markers = fromEvents->markers();
  EXPECT_EQ(markers, fromText->markers());
  const std::size_t frames = fromText->totalFrame();
  for (const std::size_t frame : {std::size_t(0), frames / 3, frames > 0 ? frames - 1 : 0}) {
    EXPECT_TRUE(Draw(*fromEvents, frame) == Draw(*fromText, frame)) << "frame " << frame << " differs";
  }
  return true;
}

// Whether the engine opens `text` (so that rlottie may be handed it: some
// documents of the corpora are rlottie's own faults, which it refuses).
bool EngineOpens(const std::string& text) {
  vexel::Movie movie;
  return vexel::LoadMovieText(text, movie).error == vexel::LoadError::kNone && movie.lottie;
}

TEST(LottieEvents, ModelFromADocumentReadAlready) {
  std::size_t documents = 0, compared = 0;
  testsupport::ForEachKeptFile([&](const std::filesystem::path& path, const std::string& text) {
    if (!testsupport::LooksLikeLottie(text) || !EngineOpens(text)) return;
    ++documents;
    compared += ExpectTheSameModel(path.string(), text);
  });
  EXPECT_GT(documents, 30u);
  EXPECT_GT(compared, documents / 2) << compared << " of " << documents << " compared";
  ExpectTheSameModel("the benchmark's large export", bench::ExportedLottie());
}

// What a reading hands over beyond what exports usually hold: numbers in
// every form JSON writes them (a sign, a fraction, an exponent, whole
// numbers beyond 32 bits, which rlottie reads as 64-bit ones), strings
// with escapes and beyond ASCII (the reader decodes those itself), names
// that repeat, empty containers, members rlottie skips.
TEST(LottieEvents, EveryFormOfValueReadsAsFromTheText) {
  const std::string layer =
      R"({"ddd":0,"ind":1,"ty":4,"nm":"caf\u00e9 \"layer\" \\ \/ \b\f\n\r\t","ip":0,"op":60,"st":0,"sr":1,)"
      R"("skipped":{"big":4294967296,"bigger":-4294967297,"huge":18446744073709551615,"tiny":1e-300,)"
      R"("deep":[[[],{}],[{"a":[null,true,false]}]],"text":"\ud83d\ude00 ümlaut"},)"
      R"("ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":-0},"p":{"a":1,"k":[)"
      R"({"i":{"x":[0.667],"y":[1]},"o":{"x":[0.333],"y":[0]},"t":0,"s":[1e1,2.5E+1,0]},)"
      R"({"i":{"x":0.4,"y":1.6},"o":{"x":0.3,"y":-0.2},"t":30,"s":[40.125,-0.0,0]},)"
      R"({"t":60,"s":[12,30.0000000000000001,0]}]},)"
      R"("a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,1.0e2,100]}},)"
      R"("shapes":[{"ty":"gr","it":[{"ty":"rc","d":1,"s":{"a":0,"k":[20,12]},"p":{"a":0,"k":[0,0]},)"
      R"("r":{"a":0,"k":0}},{"ty":"fl","c":{"a":0,"k":[1,0.5,0.25,1]},"o":{"a":0,"k":100},"r":1},)"
      R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},)"
      R"("r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}]})";
  const std::string markers = R"("markers":[{"cm":"intro \u00e9t\u00e9","tm":0,"dr":10},{"cm":"","tm":20,"dr":0}])";
  for (const std::string& document : std::vector<std::string>{
           R"({"v":"5.7.4","fr":30,"ip":0,"op":60,"w":64,"h":48,"nm":"forms","layers":[)" + layer + "]," + markers + "}",
        R"({"v":"5.7.4","fr":29.97,"ip":0,"op":60,"w":64,"h":48,"assets":[],"layers":[],"markers":[]})",
        R"({"layers":[)" + layer + R"(],"h":48,"w":64,"op":60,"ip":0,"fr":30,"v":"5.7.4"})"}) {
    EXPECT_TRUE(ExpectTheSameModel(document, document));
  }
}

}  // namespace
