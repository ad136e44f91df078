// Faults inside rlottie that the project's own patches mend
// (outside/vexelplayer/rlottie-patches/, each named for its fault), one
// document each, drawn through the engine. Without its patch each document
// hangs the engine for minutes or for ever (the watchdog then ends the
// program), takes memory without end, or draws what it should not.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "executor/FailingAllocation.h"
#include "support/TempMovie.h"
#include "support/Watchdog.h"

namespace {

using engine_test::Engine;
using engine_test::Picture;
using testsupport::TempMovie;

constexpr auto kWatchdog = std::chrono::seconds(30);

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// A transform item ("tr") scaling by `scale` per cent, rotating by `rotation` degrees.
std::string Transform(double scale = 100, double rotation = 0) {
  return R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[)" + Number(scale) + "," +
         Number(scale) + R"(]},"r":{"a":0,"k":)" + Number(rotation) + R"(},"o":{"a":0,"k":100}})";
}

// A one-frame document of one shape layer at (x, y), scaled by `scale` per
// cent and rotated by `rotation` degrees, holding one group of `items`, with
// `after` behind the group in the layer's shapes.
std::string ShapeDocument(const std::string& items, double x = 100, double y = 100, double scale = 100,
                          double rotation = 0, int size = 200, const std::string& after = "") {
  return R"({"v":"5.7.4","fr":25,"ip":0,"op":1,"w":)" + std::to_string(size) + R"(,"h":)" + std::to_string(size) +
         R"(,"layers":[{"ddd":0,"ty":4,"ind":1,"ip":0,"op":1,"st":0,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":)" +
         Number(rotation) + R"(},"p":{"a":0,"k":[)" + Number(x) + "," + Number(y) +
         R"(,0]},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[)" + Number(scale) + "," + Number(scale) +
         R"(,100]}},"shapes":[{"ty":"gr","it":[)" + items + "]}" + after + "]}]}";
}

std::string Ellipse(double diameter) {
  return R"({"ty":"el","d":1,"s":{"a":0,"k":[)" + Number(diameter) + "," + Number(diameter) +
         R"(]},"p":{"a":0,"k":[0,0]}})";
}

std::string Fill() { return R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"r":1})"; }

// A blue stroke of `width`, dashed by `dash` and `gap` unless both are 0.
std::string Stroke(double width, double dash = 0, double gap = 0) {
  std::string stroke = R"({"ty":"st","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":)" +
                       Number(width) + R"(},"lc":1,"lj":1,"ml":4)";
  if (dash != 0 || gap != 0) {
    stroke += R"(,"d":[{"n":"d","v":{"a":0,"k":)" + Number(dash) + R"(}},{"n":"g","v":{"a":0,"k":)" + Number(gap) +
              R"(}},{"n":"o","v":{"a":0,"k":0}}])";
  }
  return stroke + "}";
}

// One cubic from p0 to p3 with control points p1, p2, as an open path.
std::string Cubic(const double (&p)[8]) {
  return R"({"ty":"sh","ks":{"a":0,"k":{"c":false,"v":[[)" + Number(p[0]) + "," + Number(p[1]) + "],[" + Number(p[6]) +
         "," + Number(p[7]) + R"(]],"i":[[0,0],[)" + Number(p[4] - p[6]) + "," + Number(p[5] - p[7]) +
         R"(]],"o":[[)" + Number(p[2] - p[0]) + "," + Number(p[3] - p[1]) + R"(],[0,0]]}}})";
}

// A precomposition of two squares on a 600 x 600 stage at `opacity` per
// cent: unless opaque, rlottie draws them into a picture of their own first,
// 1.4 MB.
std::string PrecompositionOfTwoSquares(double opacity) {
  const std::string square = R"({"ty":"gr","it":[{"ty":"rc","d":1,"s":{"a":0,"k":[200,200]},"p":{"a":0,"k":[0,0]},)"
                             R"("r":{"a":0,"k":0}},)" +
                             Fill() + "," + Transform() + "]}";
  auto layer = [&square](int index, int x) {
    return R"({"ddd":0,"ty":4,"ind":)" + std::to_string(index) + R"(,"ip":0,"op":2,"st":0,"ks":{"o":{"a":0,"k":100},)"
           R"("r":{"a":0,"k":0},"p":{"a":0,"k":[)" + std::to_string(x) + R"(,300,0]},"a":{"a":0,"k":[0,0,0]},)"
           R"("s":{"a":0,"k":[100,100,100]}},"shapes":[)" + square + "]}";
  };
  return R"({"v":"5.7.4","fr":25,"ip":0,"op":2,"w":600,"h":600,"assets":[{"id":"pair","layers":[)" + layer(1, 300) +
         "," + layer(2, 100) +
         R"(]}],"layers":[{"ty":0,"ind":1,"refId":"pair","w":600,"h":600,"ip":0,"op":2,"st":0,)"
         R"("ks":{"o":{"a":0,"k":)" + Number(opacity) + R"(},"r":{"a":0,"k":0},"p":{"a":0,"k":[300,300,0]},)"
         R"("a":{"a":0,"k":[300,300,0]},)"
         R"("s":{"a":0,"k":[100,100,100]}}}]})";
}

struct Case {
  const char* patch;
  std::string document;
  std::string same;  // a document that must draw the same pixels, or none
};

std::vector<Case> Cases() {
  // A curve some 10^7 long, dashed in pieces of 3 * 10^6: most splits of it
  // found no length within 0.01 and searched 100,500 steps, four seconds
  // each; twelve of them took 50 s a frame.
  const double longCurve[8] = {2686499.75, 1180390.25, 2896183.5, 9195479, 1715499.62, 7567734, 345602.625, 9413707};
  std::string curves;
  for (int i = 0; i < 12; ++i) curves += Cubic(longCurve) + ",";
  // A thousand copies of two ellipses that the layer and the group magnify
  // to some 10^11 pixels (held at 8 million), filling the whole stage.
  const std::string huge = Ellipse(100) + "," + Ellipse(140) + "," + Fill() + "," + Transform(1e6);
  const std::string thousandCopies =
      R"(,{"ty":"rp","c":{"a":0,"k":1000},"o":{"a":0,"k":0},"m":1,"tr":{"ty":"tr","p":{"a":0,"k":[0,0]},)"
      R"("a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"so":{"a":0,"k":100},"eo":{"a":0,"k":100}}})";
  return {
      // Any document: only clang's UBSan sees these faults, so the fuzz step
      // (scripts/fuzz.sh) is their test, which stops at its first seed
      // without them.
      {"arena-adds-to-null", ShapeDocument(Ellipse(100) + "," + Fill() + "," + Transform()), ""},
      {"callbacks-called-through-wrong-types", ShapeDocument(Ellipse(100) + "," + Fill() + "," + Transform()), ""},
      {"tatlength-loops-100500-times", ShapeDocument(curves + Stroke(2, 2894553.25, 2894553.25) + "," + Transform(), 0, 0),
       ""},
      // A negative gap walks back more than the dash goes on.
      {"dashes-without-end", ShapeDocument(Ellipse(100) + "," + Stroke(4, 5, -10) + "," + Transform()),
       ShapeDocument(Ellipse(100) + "," + Stroke(4) + "," + Transform())},
      // Dashes of 2 * 10^-5 pixels round a circle of 314: 550 MB, and more for a larger one.
      {"dashes-without-end", ShapeDocument(Ellipse(1e6) + "," + Stroke(2e4, 0.2, 0.2) + "," + Transform(), 100, 100, 0.01),
       ShapeDocument(Ellipse(1e6) + "," + Stroke(2e4) + "," + Transform(), 100, 100, 0.01)},
      // A circle above the stage: nothing of it shows. Only UBSan (the asan
      // and fuzz presets) sees the fault, a signed overflow.
      {"empty-outline-box-overflows", ShapeDocument(Ellipse(100) + "," + Stroke(4) + "," + Transform(), 100, -60),
       ShapeDocument(Transform())},
      // The slanted sides of a bar 35000 pixels tall.
      {"long-line-walk-overflows",
       ShapeDocument(R"({"ty":"rc","d":1,"s":{"a":0,"k":[20,35000]},"p":{"a":0,"k":[0,0]},"r":{"a":0,"k":0}},)" + Fill() +
                         "," + Transform(),
                     100.99, 100, 100, 0.03),
       ""},
      {"rasteriser-walks-far-outside-the-picture", ShapeDocument(huge, 100, 100, 1e7, 0, 200, thousandCopies),
       ShapeDocument(R"({"ty":"rc","d":1,"s":{"a":0,"k":[400,400]},"p":{"a":0,"k":[0,0]},"r":{"a":0,"k":0}},)" + Fill() +
                     "," + Transform())},
      // A repeater scaling each copy nine times along x, from the fifth: the
      // last copies reach 10^21 pixels.
      {"coordinate-overflow-in-the-rasteriser",
       ShapeDocument(Ellipse(145) + "," + Stroke(3) + R"(,{"ty":"tr","p":{"a":0,"k":[236,0]},"a":{"a":0,"k":[0,0]},)" +
                         R"("s":{"a":0,"k":[50,50]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}})",
                     250, 250, 225, 0, 500,
                     R"(,{"ty":"rp","c":{"a":0,"k":18},"o":{"a":0,"k":5},"m":1,"tr":{"ty":"tr","p":{"a":0,"k":[0,0]},)"
                     R"("a":{"a":0,"k":[280,0]},"s":{"a":0,"k":[900,100]},"r":{"a":0,"k":20},)"
                     R"("so":{"a":0,"k":100},"eo":{"a":0,"k":100}}})"),
       ""},
  };
}

// The engine's resource budget refuses these documents before rlottie reads
// them: the patches are the line of defence behind it, tested without it.
class Rlottie : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    vexel::control::EnforceLottieBudget(false);
  }
  void TearDown() override {
    vexel::control::EnforceLottieBudget(true);
    Engine::TearDown();
  }
  // The first frame of `document`, drawn under the watchdog.
  Picture Drawn(const std::string& document, const char* patch) {
    TempMovie movie(document, "rlottie");
    Picture* b = nullptr;
    Open(movie.Path(), &b);
    if (!b) return Picture(1, 1);
    testsupport::Watchdog watchdog(std::string("the document of ") + patch, kWatchdog);
    EXPECT_EQ(Draw(*b), 0) << patch << ": " << vexel::control::LastError();
    Picture drawn = *b;
    VPW_Destroy(&player);
    player.handle = nullptr;
    return drawn;
  }
};

// A patch's name in CamelCase: "skew-ignored" is SkewIgnored.
std::string TestNameOf(const std::string& patch) {
  std::string name;
  bool upper = true;
  for (char c : patch) {
    if (c == '-') {
      upper = true;
    } else {
      name += upper ? char(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    }
  }
  return name;
}

TEST(RlottiePatches, EachHasItsDocumentHere) {
  std::set<std::string> tested{
      "bad-alloc-ends-the-host",             // AFailureInsideRlottieUnwindsToTheEngine
      "model-from-a-document-read-already",  // LottieEvents (lottie_model_tests), which links the engine's reader
  };
  for (const Case& c : Cases()) tested.insert(c.patch);
  // The drawing faults' patches each have a test of their name (RlottieFaultTest.cpp).
  std::set<std::string> tests;
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const testing::TestSuite& suite = *unit.GetTestSuite(i);
    if (std::string(suite.name()) != "RlottieFault") continue;
    for (int j = 0; j < suite.total_test_count(); ++j) tests.insert(suite.GetTestInfo(j)->name());
  }
  std::set<std::string> patches;
  for (const auto& entry : std::filesystem::directory_iterator(VXM_RLOTTIE_PATCHES)) {
    if (entry.path().extension() != ".patch") continue;
    const std::string patch = entry.path().stem().string();
    patches.insert(patch);
    if (tests.count(TestNameOf(patch))) tested.insert(patch);
    // Faults the fuzzer found that only its own way of drawing reaches: the document is a seed of the loader's
    // fuzz target, named for the patch, which the test command's fuzz step draws first.
    if (std::filesystem::exists(std::string(VXM_RLOTTIE_PATCHES) + "/../../../fuzz/corpus/movie_loader/" + patch + ".json")) {
      tested.insert(patch);
    }
  }
  EXPECT_EQ(patches, tested) << "every patch needs its document here, and every document its patch";
}

TEST_F(Rlottie, EveryPatchedFaultDrawsInBoundedTime) {
  for (const Case& c : Cases()) {
#if defined(_WIN32)
    // rlottie's rasteriser keeps its coordinates in long, 32 bits on Windows: these two patches hold where it has
    // 64. The engine's budget refuses both documents before rlottie reads them (hostile_lottie_tests).
    const std::string patch = c.patch;
    if (patch == "rasteriser-walks-far-outside-the-picture" || patch == "coordinate-overflow-in-the-rasteriser") continue;
#endif
    const Picture drawn = Drawn(c.document, c.patch);
    if (c.same.empty()) continue;
    const Picture expected = Drawn(c.same, c.patch);
    EXPECT_TRUE(drawn.pixels == expected.pixels) << c.patch << ": not drawn as the document it must equal";
  }
}

// With the budget on, the documents that only the patches holding 64-bit
// coordinates bound are refused before rlottie reads them: on Windows, whose
// long has 32 bits, that refusal is the defence.
TEST_F(Engine, TheBudgetRefusesWhatOnlyTheWideCoordinatePatchesBound) {
  for (const Case& c : Cases()) {
    const std::string patch = c.patch;
    if (patch != "rasteriser-walks-far-outside-the-picture" && patch != "coordinate-overflow-in-the-rasteriser") continue;
    TempMovie movie(c.document, "rlottie");
    ASSERT_EQ(VPW_NewWithCallbacks(&player, testsupport::EngineCallbacks()), 0);
    EXPECT_EQ(VPW_LoadMovie(&player, 0, movie.Path().c_str(), true), 14) << patch;
    EXPECT_NE(vexel::control::LastError().find("limit"), std::string::npos) << vexel::control::LastError();
    VPW_Destroy(&player);
    player.handle = nullptr;
  }
}

TEST_F(Engine, AFailureInsideRlottieUnwindsToTheEngine) {
#if defined(_WIN32)
  GTEST_SKIP() << "this program's operator new does not reach rlottie inside the engine's DLL";
#endif
  TempMovie movie(PrecompositionOfTwoSquares(50), "precomposition");
  Picture* b = nullptr;
  Open(movie.Path(), &b);
  // Only rlottie's picture of the precomposition is this large; the bitmap
  // is there already.
  failing_allocation::FailAllocationOfAtLeast(1 << 20);
  EXPECT_EQ(Draw(*b), vexel::control::kCannotDraw);
  failing_allocation::FailAllocationOfAtLeast(0);
  EXPECT_NE(vexel::control::LastError().find("does not fit in memory"), std::string::npos)
      << vexel::control::LastError();
  // What rlottie was updating is in a state nobody knows: the movie is not
  // drawn again, and the engine still draws another.
  EXPECT_EQ(Draw(*b), vexel::control::kCannotDraw);
  EXPECT_NE(vexel::control::LastError().find("rlottie failed on an earlier frame"), std::string::npos)
      << vexel::control::LastError();
  VPW_Destroy(&player);
  player.handle = nullptr;
  Open(movie.Path(), &b);
  EXPECT_EQ(Draw(*b), 0);
  EXPECT_NEAR(double(b->At(300, 300) >> 24), 128, 8) << std::hex << b->At(300, 300);  // half-transparent red
}

}  // namespace
