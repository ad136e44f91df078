// The resource model of Lottie documents: what it counts multiplies through
// every use of a precomposition and every repeater copy, and its estimates
// grow with what makes rlottie slow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "LottieAssets.h"
#include "LottieBudget.h"
#include "LottieRefusal.h"
#include "support/HostileLotties.h"

namespace {

using json = vexel::OrderedJson;
using namespace testsupport::lottie;

std::size_t Values(const json& value) {
  std::size_t n = 1;
  if (value.is_structured()) {
    for (const json& v : value) n += Values(v);
  }
  return n;
}

struct Measured {
  vexel::LottieMeasures measures;
  bool refused = false;
  std::string message, where;
};

Measured Measure(const std::string& text) {
  json root = json::parse(text);
  Measured m;
  try {
    std::vector<vexel::LoadWarning> warnings;
    const auto pictures = vexel::GuardLottieAssets(root, vexel::PictureSource::None(), warnings);
    m.measures = vexel::MeasureLottie(root, pictures, text.size(), Values(root));
  } catch (const vexel::LottieRefusal& refusal) {
    EXPECT_EQ(refusal.error, vexel::LoadError::kOutOfRange) << refusal.message;
    m.refused = true;
    m.message = refusal.message;
    m.where = refusal.where;
  }
  return m;
}

std::string Numbered(int count, const std::function<std::string(int)>& layer) {
  std::string all;
  for (int i = 0; i < count; ++i) all += (i ? "," : "") + layer(i + 1);
  return all;
}

// A precomposition "p" of `layers`, used by `uses` layers.
std::string Used(const std::string& layers, int uses, int width = 64, int height = 48) {
  return Document("[" + Numbered(uses, [](int i) { return PrecompLayer("p", i); }) + "]",
                  R"([{"id":"p","layers":[)" + layers + "]}]", width, height);
}

TEST(LottieBudget, EveryUseOfAPrecompositionCountsAtEveryLevel) {
  for (const auto& [levels, uses] : {std::pair{1, 3}, {2, 5}, {3, 4}, {4, 6}}) {
    const Measured m = Measure(NestedPrecompositions(levels, uses));
    ASSERT_FALSE(m.refused) << m.message;
    // The root's layer, then `uses` layers for each layer of the level above.
    double expected = 0;
    for (int k = 0; k <= levels; ++k) expected += std::pow(uses, k);
    EXPECT_EQ(m.measures.layers, expected) << levels << " levels of " << uses;
    EXPECT_EQ(m.measures.precompDepth, levels);
  }
  // Used 20 times, a precomposition of 1000 layers makes 20000 instances.
  const std::string thousand = Numbered(1000, [](int i) { return ShapeLayer(Rect(2) + "," + Fill(), i); });
  EXPECT_FALSE(Measure(Used(thousand, 19)).refused);
  const Measured twenty = Measure(Used(thousand, 21));
  EXPECT_TRUE(twenty.refused);
  EXPECT_NE(twenty.message.find("layer instances"), std::string::npos) << twenty.message;
  EXPECT_EQ(twenty.where.rfind("/assets/0/layers/", 0), 0u) << twenty.where;
}

TEST(LottieBudget, RepeaterCopiesMultiplyThroughNestingAndUses) {
  // A star of 100 points in a repeater of `inner` copies, in one of `outer`,
  // in a precomposition used `uses` times: every copy builds the star's path.
  const auto stars = [](int inner, int outer, int uses) {
    const std::string group =
        R"({"ty":"gr","it":[)" + Star(100) + "," + Fill() + "," + Repeater(inner) + R"(,{"ty":"tr"}]})";
    return Measure(Used(ShapeLayer(group + "," + Repeater(outer)), uses)).measures;
  };
  const auto one = stars(1, 1, 1);
  for (const auto& [inner, outer, uses] : {std::tuple{4, 1, 1}, {1, 4, 1}, {1, 1, 4}, {2, 3, 5}, {10, 10, 10}}) {
    const double copies = inner * outer * uses;
    const auto many = stars(inner, outer, uses);
    // The star's points dominate: within 10 % of the copies' share.
    EXPECT_NEAR(many.points / one.points, copies, 0.1 * copies) << inner << " x " << outer << " x " << uses;
    EXPECT_GT(many.shapes, (copies - 1) * 3) << inner << " x " << outer << " x " << uses;
  }
}

TEST(LottieBudget, KeyframedPathsMasksAndMattesCountWhereTheyAreLargest) {
  const auto path = [](int vertices) {
    std::string v;
    for (int i = 0; i < vertices; ++i)
      v += (i ? "," : "") + std::string("[") + std::to_string(i % 7) + "," + std::to_string(i) + "]";
    return R"({"c":true,"v":[)" + v + "]}";
  };
  // Ten vertices, then a thousand: each frame may build a thousand.
  const std::string keyframed = R"({"ty":"sh","ks":{"a":1,"k":[{"t":0,"s":[)" + path(10) +
                                R"(],"i":{"x":0.5,"y":0.5},"o":{"x":0.5,"y":0.5}},{"t":5,"s":[)" + path(1000) +
                                R"(]}]}})";
  const Measured morph = Measure(Document("[" + ShapeLayer(keyframed + "," + Fill()) + "]"));
  ASSERT_FALSE(morph.refused) << morph.message;
  EXPECT_GE(morph.measures.points, 3000);

  const std::string mask = R"([{"mode":"a","pt":{"a":0,"k":)" + path(4) + R"(},"o":{"a":0,"k":100}}])";
  const std::string masked =
      ShapeLayer(Rect(4) + "," + Fill(), 1, Transform(), R"(,"hasMask":true,"masksProperties":)" + mask);
  const std::string matte = ShapeLayer(Rect(4) + "," + Fill(), 2, Transform(), R"(,"td":1)") + "," +
                            ShapeLayer(Rect(4) + "," + Fill(), 3, Transform(), R"(,"tt":1)");
  const Measured seven = Measure(Used(masked + "," + matte, 7));
  ASSERT_FALSE(seven.refused) << seven.message;
  EXPECT_EQ(seven.measures.masks, 7);
  EXPECT_EQ(seven.measures.mattes, 7);
  // Each matte keeps two surfaces of the frame's size.
  const Measured large = Measure(Used(masked + "," + matte, 7, 1024, 1024));
  EXPECT_GT(large.measures.memoryBytes - seven.measures.memoryBytes, 7 * 2 * 4 * (1024.0 * 1024 - 64 * 48));
}

TEST(LottieBudget, DrawingTimeGrowsWithTheScaleALayerCanReach) {
  const auto stroked = [](double scale, double width) {
    return Measure(Document("[" +
                            ShapeLayer(R"({"ty":"el","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[40,40]}},)" + Stroke(width),
                                       1, Transform(scale, 32, 24)) +
                            "]"));
  };
  const Measured plain = stroked(100, 2), larger = stroked(1e4, 2);
  ASSERT_FALSE(plain.refused || larger.refused);
  EXPECT_GT(larger.measures.drawSeconds, plain.measures.drawSeconds);
  // A round join of a stroke 1e11 pixels wide is split into a billion pieces.
  const Measured wide = stroked(1e7, 1e6);
  EXPECT_TRUE(wide.refused);
  EXPECT_NE(wide.message.find("drawing a frame would take"), std::string::npos) << wide.message;
  EXPECT_EQ(wide.where, "/layers/0/shapes/0/it/1");

  // The scale of a parent, of a precomposition's layer and of a repeater's
  // copies (200 % to the power of the copy) reaches the layer too.
  const std::string parent = R"({"ty":3,"ind":9,"ip":0,"op":10,"st":0,"ks":)" + Transform(1e7) + "}";
  const std::string child = ShapeLayer(R"({"ty":"el","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[40,40]}},)" + Stroke(1e6), 1,
                                       Transform(), R"(,"parent":9)");
  EXPECT_TRUE(Measure(Document("[" + parent + "," + child + "]")).refused);
  const std::string growing =
      R"({"ty":"rp","c":{"a":0,"k":40},"o":{"a":0,"k":0},"tr":{"ty":"tr","s":{"a":0,"k":[200,200]}}})";
  const Measured repeated = Measure(Document("[" + ShapeLayer(Rect(4) + "," + Stroke(1) + "," + growing) + "]"));
  EXPECT_TRUE(repeated.refused) << repeated.message;
}

TEST(LottieBudget, EasingThatOvershootsReachesFurtherThanItsKeyframes) {
  // A scale from 100 % to 110 %; its easing, or one of the same name that
  // rlottie shares with it, may carry it far past 110 %.
  const auto eased = [](const std::string& handles, const std::string& elsewhere,
                        const std::string& name = R"("shared")", const std::string& otherName = R"("shared")") {
    const std::string scale =
        R"({"a":1,"k":[{"t":0,"s":[100,100],"e":[110,110],"n":)" + name + "," + handles + R"(},{"t":9}]})";
    const std::string ks = R"({"o":{"a":0,"k":100},"p":{"a":0,"k":[32,24]},"a":{"a":0,"k":[0,0]},"s":)" + scale + "}";
    const std::string other =
        R"({"ty":3,"ind":7,"ip":0,"op":10,"st":0,"ks":{"r":{"a":1,"k":[{"t":0,"s":[0],"e":[1],"n":)" + otherName +
        "," + elsewhere + R"(},{"t":9}]}}})";
    return Measure(Document(
        "[" + ShapeLayer(R"({"ty":"el","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[40,40]}},)" + Stroke(1e6), 1, ks) + "," +
        other + "]"));
  };
  const std::string gentle = R"("i":{"x":[0.5],"y":[0.5]},"o":{"x":[0.5],"y":[0.5]})";
  const std::string wild = R"("i":{"x":[0.5],"y":[1e6]},"o":{"x":[0.5],"y":[0.5]})";
  EXPECT_FALSE(eased(gentle, gentle).refused);
  EXPECT_TRUE(eased(wild, gentle).refused);
  EXPECT_TRUE(eased(gentle, wild).refused);
  // The name is the first of an array too, an empty one included; an empty
  // string names nothing: the tangents, printed, name the easing instead.
  EXPECT_TRUE(eased(gentle, wild, R"(["shared"])").refused);
  EXPECT_TRUE(eased(gentle, wild, R"([""])", R"([""])").refused);
  EXPECT_FALSE(eased(gentle, wild, R"("")", R"("")").refused);
  // Only the first y of a handle is read: the others are for z and do not count.
  EXPECT_FALSE(eased(R"("i":{"x":[0.5,0.5,0.5],"y":[0.5,0.5,1e6]},"o":{"x":[0.5],"y":[0.5]})", gentle).refused);
}

TEST(LottieBudget, AZoomedCameraMayDrawOnlyWhatTheBudgetAllows) {
  const Measured simple = Measure(Document("[" + ShapeLayer(Rect(10) + "," + Fill()) + "]"));
  EXPECT_EQ(simple.measures.maxRenderPixels, double(1 << 24));
  const std::string mattes = Numbered(40, [](int i) {
    return ShapeLayer(Rect(2048, 512, 512) + "," + Fill(), i, Transform(), i % 2 ? R"(,"td":1)" : R"(,"tt":1)");
  });
  const Measured matted = Measure(Document("[" + mattes + "]", "[]", 1024, 1024));
  ASSERT_FALSE(matted.refused) << matted.message;
  // 20 pairs of surfaces: about 170 MB at the stage's size, so that 768 MiB
  // allow less than five times its area.
  EXPECT_GE(matted.measures.maxRenderPixels, 1024.0 * 1024);
  EXPECT_LE(matted.measures.maxRenderPixels, 5 * 1024.0 * 1024);
}

// Real posters fit the Lottie stage limit; what their area costs is the
// model's to bound.
TEST(LottieBudget, APostersAreaIsBoundedByTheEstimatesNotTheStage) {
  struct Case {
    const char* name;
    std::string document;
    const char* refusal;  // empty: within the budget
  } const cases[] = {
      {"a 5100 x 3300 poster", Poster(5100, 3300, 20), ""},
      {"an 8192 x 8192 stage of one square", Document("[" + ShapeLayer(Rect(100) + "," + Fill()) + "]", "[]", 8192, 8192),
       ""},
      {"a 16384 x 4096 stage of a gradient", Poster(16384, 4096, 0), ""},
      {"an 8192 x 8192 stage of 40 gradient mattes", Poster(8192, 8192, 0, 40), "drawing a frame would take"},
      {"a 5100 x 3300 poster of 160 gradient mattes", Poster(5100, 3300, 20, 160), "drawing a frame would take"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Measured m = Measure(c.document);
    if (*c.refusal) {
      EXPECT_TRUE(m.refused);
      EXPECT_NE(m.message.find(c.refusal), std::string::npos) << m.message;
      continue;
    }
    ASSERT_FALSE(m.refused) << m.message;
    EXPECT_LE(m.measures.drawSeconds, vexel::kMaxLottieDrawSeconds);
    // At least the frame's own two surfaces, and within their allowance.
    const json root = json::parse(c.document);
    const double surfaces = 2 * 4 * root["w"].get<double>() * root["h"].get<double>();
    EXPECT_GE(m.measures.memoryBytes, surfaces);
    EXPECT_LE(m.measures.memoryBytes,
              std::max(vexel::kMaxLottieMemoryBytes, surfaces + vexel::kMaxLottieMemoryBeyondStageBytes));
  }
}

}  // namespace
