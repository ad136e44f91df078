// The Lottie budget's cost model, term by term: minimal documents whose
// estimates are worked out by hand from docs/lottie.md ("What the estimates
// count"), and documents at and just past each limit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "LottieAssets.h"
#include "LottieBudget.h"
#include "LottieRefusal.h"
#include "support/HostileLotties.h"

namespace {

using json = vexel::OrderedJson;
using namespace testsupport::lottie;

// The model's constants as docs/lottie.md states them: nanoseconds...
constexpr double kFrameNs = 2e6, kStagePixelNs = 0.3, kLayerNs = 2000, kItemNs = 800, kPointNs = 60,
                 kDrawableNs = 1000, kFillPixelNs = 0.5, kGradientPixelNs = 4, kPicturePixelNs = 5, kCellNs = 5,
                 kPassNs = 2, kPieceNs = 20, kVisitNs = 10, kRowNs = 100, kMattePixelNs = 7, kSurfacePixelNs = 2.5,
                 kTrimSegmentNs = 1000;
// ... and bytes.
constexpr double kTextB = 2, kJsonValueB = 64, kModelValueB = 24, kModelLayerB = 1024, kLayerB = 1024, kItemB = 384,
                 kPointB = 16, kSpanB = 8, kPixelB = 4, kDecodeB = 20;
const double r2 = std::sqrt(2.0);
constexpr double kPi = 3.14159265358979323846;

struct Outcome {
  vexel::LottieMeasures m;
  bool refused = false;
  std::string message, where;
};

// Measures `document` as if its text were `textBytes` long and held `values`
// JSON values (0: the parse costs nothing), with `pictures` of the sizes given.
Outcome MeasureOf(const std::string& document, const std::vector<vexel::LottiePicture>& pictures = {},
                  std::size_t textBytes = 0, std::size_t values = 0) {
  Outcome o;
  try {
    o.m = vexel::MeasureLottie(json::parse(document), pictures, textBytes, values);
  } catch (const vexel::LottieRefusal& refusal) {
    EXPECT_EQ(refusal.error, vexel::LoadError::kOutOfRange) << refusal.message;
    o.refused = true;
    o.message = refusal.message;
    o.where = refusal.where;
  }
  return o;
}

std::string Times(int count, const std::string& separator, const std::function<std::string(int)>& part) {
  std::string all;
  for (int i = 0; i < count; ++i) all += (i ? separator : "") + part(i);
  return all;
}

// A null layer (no content of its own), with `extra` members.
std::string Null(int index, const std::string& extra = "") {
  return R"({"ty":3,"ind":)" + std::to_string(index) + R"(,"ip":0,"op":10,"st":0,"ks":{})" + extra + "}";
}

// A layer showing precomposition `id` without a clip of its own, at `opacity`.
std::string Use(const std::string& id, int index, double opacity = 100) {
  return R"({"ty":0,"ind":)" + std::to_string(index) + R"(,"refId":")" + id +
         R"(","ip":0,"op":10,"st":0,"ks":{"o":{"a":0,"k":)" + std::to_string(opacity) + "}}}";
}

std::string Asset(const std::string& id, const std::string& layers) {
  return R"({"id":")" + id + R"(","layers":[)" + layers + "]}";
}

std::string Stroked(double width, int cap, int join, const std::string& more = "") {
  return R"({"ty":"st","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":)" + std::to_string(width) +
         R"(},"lc":)" + std::to_string(cap) + R"(,"lj":)" + std::to_string(join) + more + "}";
}

std::string Ellipse(double size) {
  return R"({"ty":"el","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[)" + std::to_string(size) + "," + std::to_string(size) +
         "]}}";
}

std::string Polygon(int points, double outer) {
  return R"({"ty":"sr","sy":2,"pt":{"a":0,"k":)" + std::to_string(points) +
         R"(},"p":{"a":0,"k":[0,0]},"r":{"a":0,"k":0},"or":{"a":0,"k":)" + std::to_string(outer) +
         R"(},"os":{"a":0,"k":0}})";
}

// A square path from (0, 0) to (10, 10), four lines of 10.
const std::string kSquarePath = R"({"c":true,"v":[[0,0],[10,0],[10,10],[0,10]]})";

std::string Masked(const std::string& mode, const std::string& extra = "") {
  return ShapeLayer(Rect(4) + "," + Fill(), 1, Transform(),
                    R"(,"hasMask":true,"masksProperties":[{"mode":")" + mode + R"(","pt":{"a":0,"k":)" + kSquarePath +
                        R"(},"o":{"a":0,"k":100})" + extra + "}]");
}

// A transform at the origin with `more` members (without "s": a scale of 100 %).
std::string Placed(const std::string& more) {
  return R"({"o":{"a":0,"k":100},"p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]})" + more + "}";
}

TEST(LottieCostModel, EachTermAsDocumented) {
  // The stage of most rows: 64 x 48, one band of 64 rows.
  const double S = 64 * 48;
  const double T0 = kFrameNs + kStagePixelNs * S;  // the frame and its clearing
  const double M0 = 2 * kPixelB * S;               // the engine's bitmap and scratch
  // A shape layer of a group holding a path and a paint: 3 shape items (the
  // group, the path, the paint) and the path's 14 points twice (the path
  // built and the paint's merge of it).
  const double shapeLayerNs = kLayerNs + 3 * kItemNs + 28 * kPointNs;
  const double shapeLayerB = kModelLayerB + kLayerB + 3 * kItemB + 28 * kPointB;
  // A filled square of side 10 on one band: 4 lines of 10 walked at sqrt(2)
  // cells a pixel, 100 pixels covered, 4 segments visited once; its spans are
  // its 10 rows and the cells of its edges.
  const double squareNs = kDrawableNs + kFillPixelNs * 100 + kCellNs * 40 * r2 + kVisitNs * 4;
  const double squareB = kSpanB * (10 + 40 * r2);
  // A 4 x 4 square the same way.
  const double smallNs = kDrawableNs + kFillPixelNs * 16 + kCellNs * 16 * r2 + kVisitNs * 4;
  const double smallB = kSpanB * (4 + 16 * r2);
  // A stroke of width 2 round a square of 10: both sides' 8 lines of 10,
  // segments 2 x 4 + 2 x 4 corners + 3 x 2 ends = 22, area 40 x 2 + 2 x 2 x
  // (4 corners + 2 ends) = 104, rows 10 + 2 x 2 x (1 + 4 segments) = 30.
  const double strokeBaseNs = kDrawableNs + kFillPixelNs * 104 + kCellNs * 80 * r2 + kVisitNs * 22;
  // Round joins and caps: 4 + 2 arcs of pi/2 x 2 = pi, one piece each.
  const double roundNs = strokeBaseNs + kCellNs * 6 * kPi * r2 + kPieceNs * 6;
  const double roundB = kSpanB * (30 + 80 * r2 + 6 * kPi * r2);

  struct Row {
    const char* name;
    std::string document;
    double layers, shapes, points;
    double ns, bytes;
    double masks = 0, mattes = 0;
    int depth = 0;
    std::vector<vexel::LottiePicture> pictures = {};
    std::size_t textBytes = 0, values = 0;
  };
  const std::string square = Rect(10) + "," + Fill();
  const std::vector<Row> rows = {
      {"a filled square", Document("[" + ShapeLayer(square) + "]"), 1, 3, 28, T0 + shapeLayerNs + squareNs,
       M0 + shapeLayerB + squareB},
      {"a gradient square: 4 ns a pixel", Document("[" + ShapeLayer(Rect(10) + "," + GradientFill(10)) + "]"), 1, 3, 28,
       T0 + shapeLayerNs + squareNs + (kGradientPixelNs - kFillPixelNs) * 100, M0 + shapeLayerB + squareB},
      {"round joins and caps", Document("[" + ShapeLayer(Rect(10) + "," + Stroked(2, 2, 2)) + "]"), 1, 3, 28,
       T0 + shapeLayerNs + roundNs, M0 + shapeLayerB + roundB},
      // A width written as an array: rlottie reads its first number alone.
      {"a width of [2, 40]",
       Document("[" +
                ShapeLayer(Rect(10) + "," +
                           R"({"ty":"st","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":[2,40]},)"
                           R"("lc":2,"lj":2})") +
                "]"),
       1, 3, 28, T0 + shapeLayerNs + roundNs, M0 + shapeLayerB + roundB},
      // Miter joins of a limit of 10: 8 lines of 10 / 2 x 2; butt caps: 3 x 2
      // lines of 2.
      {"miter joins and butt caps", Document("[" + ShapeLayer(Rect(10) + "," + Stroked(2, 1, 1, R"(,"ml":10)")) + "]"),
       1, 3, 28, T0 + shapeLayerNs + strokeBaseNs + kCellNs * (8 * 10 + 6 * 2) * r2,
       M0 + shapeLayerB + kSpanB * (30 + (80 + 8 * 10 + 6 * 2) * r2)},
      // Bevel joins at the default limit of 4: 8 lines of 4 / 2 x 2; square
      // caps as butt caps.
      {"bevel joins and square caps", Document("[" + ShapeLayer(Rect(10) + "," + Stroked(2, 3, 3)) + "]"), 1, 3, 28,
       T0 + shapeLayerNs + strokeBaseNs + kCellNs * (8 * 4 + 6 * 2) * r2,
       M0 + shapeLayerB + kSpanB * (30 + (80 + 8 * 4 + 6 * 2) * r2)},
      // Dashes of 3 and gaps of 2 (the offset is not part of the period)
      // along 40: 40 / 5 + 1 = 9 dashes, each a subpath of 4 points, an item
      // and the 8 points and 6 segments of its two round caps.
      {"a dashed stroke",
       Document("[" +
                ShapeLayer(Rect(10) + "," +
                           Stroked(2, 2, 2,
                                   R"(,"d":[{"n":"d","v":{"a":0,"k":3}},{"n":"g","v":{"a":0,"k":2}},)"
                                   R"({"n":"o","v":{"a":0,"k":1}}])")) +
                "]"),
       1, 3, 28 + 9 * (4 + 8),
       T0 + shapeLayerNs + roundNs + 9 * (kItemNs + kVisitNs * 6) + kPointNs * 9 * 12,
       M0 + shapeLayerB + roundB + kPointB * 9 * 12},
      // Four curves of 20, one piece each.
      {"an ellipse", Document("[" + ShapeLayer(Ellipse(20) + "," + Fill()) + "]"), 1, 3, 28,
       T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * 400 + kCellNs * 80 * r2 + kPieceNs * 4 + kVisitNs * 4,
       M0 + shapeLayerB + kSpanB * (20 + 80 * r2)},
      // Eight curves of 20 and 26 points.
      {"a rounded rectangle",
       Document(
           "[" +
           ShapeLayer(R"({"ty":"rc","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[20,20]},"r":{"a":0,"k":2}},)" + Fill()) +
           "]"),
       1, 3, 52,
       T0 + kLayerNs + 3 * kItemNs + 52 * kPointNs + kDrawableNs + kFillPixelNs * 400 + kCellNs * 160 * r2 +
           kPieceNs * 8 + kVisitNs * 8,
       M0 + kModelLayerB + kLayerB + 3 * kItemB + 52 * kPointB + kSpanB * (20 + 160 * r2)},
      // 5 points counted as 6 (a fractional count's part): 12 lines of
      // 20 + 10, 38 points, a box of 40.
      {"a star", Document("[" + ShapeLayer(Star(5) + "," + Fill()) + "]"), 1, 3, 76,
       T0 + kLayerNs + 3 * kItemNs + 76 * kPointNs + kDrawableNs + kFillPixelNs * 1600 + kCellNs * 12 * 30 * r2 +
           kVisitNs * 12,
       M0 + kModelLayerB + kLayerB + 3 * kItemB + 76 * kPointB + kSpanB * (40 + 12 * 30 * r2)},
      // 6 lines of 2 x 20, 20 points.
      {"a polygon", Document("[" + ShapeLayer(Polygon(5, 20) + "," + Fill()) + "]"), 1, 3, 40,
       T0 + kLayerNs + 3 * kItemNs + 40 * kPointNs + kDrawableNs + kFillPixelNs * 1600 + kCellNs * 6 * 40 * r2 +
           kVisitNs * 6,
       M0 + kModelLayerB + kLayerB + 3 * kItemB + 40 * kPointB + kSpanB * (40 + 6 * 40 * r2)},
      // A trim path measures the 4 segments before it and builds their 14
      // points again.
      {"a trim path",
       Document("[" + ShapeLayer(Rect(10) + R"(,{"ty":"tm","s":{"a":0,"k":0},"e":{"a":0,"k":50}},)" + Fill()) + "]"),
       1, 4, 42, T0 + kLayerNs + 4 * kItemNs + 42 * kPointNs + 4 * kTrimSegmentNs + squareNs,
       M0 + kModelLayerB + kLayerB + 4 * kItemB + 42 * kPointB + squareB},
      // Copies 0, 1, 2 (2.5 drawn as 3) scaled 200 % to the power of the
      // copy: each drawn at 4 x (a square of 40), the repeater and a group a
      // copy, the path and the paint three times.
      {"a repeater",
       Document("[" +
                ShapeLayer(square + R"(,{"ty":"rp","c":{"a":0,"k":2.5},"o":{"a":0,"k":0},"tr":{"ty":"tr",)"
                                    R"("p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[200,200]}}})") +
                "]"),
       1, 1 + 4 + 3 + 3, 3 * 28,
       T0 + kLayerNs + 11 * kItemNs + 84 * kPointNs +
           3 * (kDrawableNs + kFillPixelNs * 1600 + kCellNs * 160 * r2 + kVisitNs * 4),
       M0 + kModelLayerB + kLayerB + 11 * kItemB + 84 * kPointB + 3 * kSpanB * (40 + 160 * r2)},
      // 150 % under a parent of 200 %: a square of 30; the parent costs a
      // layer.
      {"a scaled parent",
       Document("[" + std::string(R"({"ty":3,"ind":9,"ip":0,"op":10,"st":0,"ks":)") + Transform(200) + "}," +
                ShapeLayer(square, 1, Transform(150), R"(,"parent":9)") + "]"),
       2, 3, 28,
       T0 + kLayerNs + shapeLayerNs + kDrawableNs + kFillPixelNs * 900 + kCellNs * 120 * r2 + kVisitNs * 4,
       M0 + kModelLayerB + kLayerB + shapeLayerB + kSpanB * (30 + 120 * r2)},
      // 50 % on the way out and 0.5 in: the scale reaches 200 + 0.5 x 100 %,
      // a square of 25.
      {"an easing that overshoots",
       Document("[" +
                ShapeLayer(square, 1,
                           Placed(R"(,"s":{"a":1,"k":[{"t":0,"s":[100,100],"e":[200,200],)"
                                  R"("i":{"x":[0.5],"y":[0.5]},"o":{"x":[0.5],"y":[-0.5]}},{"t":9}]})")) +
                "]"),
       1, 3, 28,
       T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * 625 + kCellNs * 100 * r2 + kVisitNs * 4,
       M0 + shapeLayerB + kSpanB * (25 + 100 * r2)},
      // The mask: 4 lines of 10, no pixels painted, its 10 rows combined, 14
      // points more for the layer.
      {"an additive mask", Document("[" + Masked("a") + "]"), 1, 3, 42,
       T0 + kLayerNs + 3 * kItemNs + 42 * kPointNs + smallNs + kDrawableNs + kCellNs * 40 * r2 + kVisitNs * 4 +
           kRowNs * 10,
       M0 + kModelLayerB + kLayerB + 3 * kItemB + 42 * kPointB + smallB + kSpanB * (10 + 40 * r2), 1},
      // Subtracting, intersecting and inverted masks cover the whole surface:
      // its 48 rows once for the layer and once as the mask's.
      {"a subtracting mask", Document("[" + Masked("s") + "]"), 1, 3, 42,
       T0 + kLayerNs + 3 * kItemNs + 42 * kPointNs + kRowNs * 48 + smallNs + kDrawableNs + kCellNs * 40 * r2 +
           kVisitNs * 4 + kRowNs * 48,
       M0 + kModelLayerB + kLayerB + 3 * kItemB + 42 * kPointB + smallB + kSpanB * (48 + 40 * r2), 1},
      {"an intersecting mask", Document("[" + Masked("i") + "]"), 1, 3, 42,
       T0 + kLayerNs + 3 * kItemNs + 42 * kPointNs + kRowNs * 48 + smallNs + kDrawableNs + kCellNs * 40 * r2 +
           kVisitNs * 4 + kRowNs * 48,
       M0 + kModelLayerB + kLayerB + 3 * kItemB + 42 * kPointB + smallB + kSpanB * (48 + 40 * r2), 1},
      {"an inverted mask", Document("[" + Masked("a", R"(,"inv":true)") + "]"), 1, 3, 42,
       T0 + kLayerNs + 3 * kItemNs + 42 * kPointNs + kRowNs * 48 + smallNs + kDrawableNs + kCellNs * 40 * r2 +
           kVisitNs * 4 + kRowNs * 48,
       M0 + kModelLayerB + kLayerB + 3 * kItemB + 42 * kPointB + smallB + kSpanB * (48 + 40 * r2), 1},
      // The matted layer keeps two surfaces more; a "tt" of 5 is no matte.
      {"a track matte",
       Document("[" + ShapeLayer(Rect(4) + "," + Fill(), 1, Transform(), R"(,"td":1)") + "," +
                ShapeLayer(Rect(4) + "," + Fill(), 2, Transform(), R"(,"tt":1)") + "," + Null(3, R"(,"tt":5)") + "]"),
       3, 6, 56, T0 + 2 * (shapeLayerNs + smallNs) + kMattePixelNs * S + kLayerNs,
       M0 + 2 * (shapeLayerB + smallB) + 2 * kPixelB * S + kModelLayerB + kLayerB, 0, 1},
      // Each use: the clip, a rectangle of 64 (4 lines, 14 points, 48 rows
      // combined), then the square's layer. Three layers in the model.
      {"a precomposition used twice",
       Document("[" + PrecompLayer("p", 1) + "," + PrecompLayer("p", 2) + "]",
                "[" + Asset("p", ShapeLayer(square)) + "]"),
       4, 6, 2 * (14 + 28),
       T0 + 2 * (kLayerNs + 14 * kPointNs + kDrawableNs + kCellNs * 4 * 64 * r2 + kVisitNs * 4 + kRowNs * 48) +
           2 * (shapeLayerNs + squareNs),
       M0 + 3 * kModelLayerB + 2 * (kLayerB + 14 * kPointB + kSpanB * (48 + 4 * 64 * r2)) + 2 * (shapeLayerB - kModelLayerB) +
           2 * squareB,
       0, 0, 1},
      // Two uses of a translucent precomposition of two layers, one after
      // the other: a surface each to draw, one at a time in memory.
      {"translucent precompositions side by side",
       Document("[" + Use("p", 1, 50) + "," + Use("p", 2, 50) + "]", "[" + Asset("p", Null(1) + "," + Null(2)) + "]"),
       6, 0, 0, T0 + 6 * kLayerNs + 2 * kSurfacePixelNs * S, M0 + 4 * kModelLayerB + 6 * kLayerB + kPixelB * S, 0, 0, 1},
      // One inside the other: two surfaces at once.
      {"translucent precompositions nested",
       Document("[" + Use("p", 1, 50) + "]",
                "[" + Asset("p", Use("q", 1, 50) + "," + Null(2)) + "," + Asset("q", Null(1) + "," + Null(2)) + "]"),
       5, 0, 0, T0 + 5 * kLayerNs + 2 * kSurfacePixelNs * S, M0 + 5 * kModelLayerB + 5 * kLayerB + 2 * kPixelB * S,
       0, 0, 2},
      // Opaque, or translucent over one layer: no surface.
      {"an opaque precomposition and one of one layer",
       Document("[" + Use("p", 1) + "," + Use("q", 2, 50) + "]",
                "[" + Asset("p", Null(1) + "," + Null(2)) + "," + Asset("q", Null(1)) + "]"),
       5, 0, 0, T0 + 5 * kLayerNs, M0 + 5 * kModelLayerB + 5 * kLayerB, 0, 0, 1},
      // A picture of 100 x 50 covering the stage at 5 ns a pixel; its pixels
      // kept, and 20 bytes each while it decodes; 4 lines of 100 (cells and
      // spans cut at the stage's width and height).
      {"a picture",
       Document("[" + ImageLayer("i") + "]", R"([{"id":"i","w":100,"h":50,"u":"","p":"i.png"}])"), 1, 0, 14,
       T0 + kLayerNs + 14 * kPointNs + kDrawableNs + kPicturePixelNs * S + kCellNs * 400 * r2 + kVisitNs * 4,
       M0 + kModelLayerB + kPixelB * 5000 + kDecodeB * 5000 + kLayerB + 14 * kPointB + kSpanB * (48 + 4 * 112), 0, 0,
       0, {{"/assets/0", 100, 50}}},
      {"two pictures of the largest size", Document("[]"), 0, 0, 0, T0,
       M0 + kPixelB * 2 * 4096.0 * 4096 + kDecodeB * 4096.0 * 4096, 0, 0, 0,
       {{"/assets/0", 4096, 4096}, {"/assets/1", 4096, 4096}}},
      // Only dashes and gaps (two of them) make the period; the layer's scale
      // [200, 100] draws at 2 and may shrink a dash's length twice as much as
      // its gap's: 40 / 5 x 2 + 1 = 17 dashes.
      {"a dashed stroke stretched",
       Document("[" +
                ShapeLayer(Rect(10) + "," +
                               Stroked(2, 2, 2, R"(,"d":[{"n":"d","v":{"a":0,"k":3}},{"n":"g","v":{"a":0,"k":2}}])"),
                           1, Placed(R"(,"s":{"a":0,"k":[200,100]})")) +
                "]"),
       1, 3, 28 + 17 * (4 + 8),
       T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * 416 + kCellNs * (160 + 12 * kPi) * r2 + kPieceNs * 6 +
           kVisitNs * 22 + 17 * (kItemNs + kVisitNs * 6) + kPointNs * 17 * 12,
       M0 + shapeLayerB + kPointB * 17 * 12 + kSpanB * (48 + (160 + 12 * kPi) * r2)},
      // A dash and a gap written as arrays: their first numbers alone count.
      {"a dashed stroke stretched, its dash and gap written as arrays",
       Document("[" +
                ShapeLayer(Rect(10) + "," +
                               Stroked(2, 2, 2,
                                       R"(,"d":[{"n":"d","v":{"a":0,"k":[3,1]}},{"n":"g","v":{"a":0,"k":[2,1]}}])"),
                           1, Placed(R"(,"s":{"a":0,"k":[200,100]})")) +
                "]"),
       1, 3, 28 + 17 * (4 + 8),
       T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * 416 + kCellNs * (160 + 12 * kPi) * r2 + kPieceNs * 6 +
           kVisitNs * 22 + 17 * (kItemNs + kVisitNs * 6) + kPointNs * 17 * 12,
       M0 + shapeLayerB + kPointB * 17 * 12 + kSpanB * (48 + (160 + 12 * kPi) * r2)},
      // Two copies of a dashed stroke, unscaled (the repeater has no transform).
      {"dashes in a repeater",
       Document("[" +
                ShapeLayer(Rect(10) + "," +
                           Stroked(2, 2, 2,
                                   R"(,"d":[{"n":"d","v":{"a":0,"k":3}},{"n":"g","v":{"a":0,"k":2}},)"
                                   R"({"n":"o","v":{"a":0,"k":1}}])") +
                           R"(,{"ty":"rp","c":{"a":0,"k":2}})") +
                "]"),
       1, 1 + 3 + 2 + 2, 2 * 28 + 2 * 9 * (4 + 8),
       T0 + kLayerNs + 8 * kItemNs + 56 * kPointNs +
           2 * (roundNs + 9 * (kItemNs + kVisitNs * 6) + kPointNs * 9 * 12),
       M0 + kModelLayerB + kLayerB + 8 * kItemB + 56 * kPointB + 2 * (kPointB * 9 * 12 + roundB)},
      // Rounded outer corners make the star's 12 segments curves, a piece each.
      {"a star of rounded corners",
       Document("[" +
                ShapeLayer(R"({"ty":"sr","sy":1,"pt":{"a":0,"k":5},"p":{"a":0,"k":[0,0]},"ir":{"a":0,"k":10},)"
                           R"("or":{"a":0,"k":20},"os":{"a":0,"k":0.5}},)" +
                           Fill()) +
                "]"),
       1, 3, 76,
       T0 + kLayerNs + 3 * kItemNs + 76 * kPointNs + kDrawableNs + kFillPixelNs * 1600 + kCellNs * 12 * 30 * r2 +
           kPieceNs * 12 + kVisitNs * 12,
       M0 + kModelLayerB + kLayerB + 3 * kItemB + 76 * kPointB + kSpanB * (40 + 12 * 30 * r2)},
      // Only a precomposition layer shows the composition it names; a mask
      // that is no object is no mask.
      {"a null layer naming a precomposition, a mask that is none",
       Document("[" + Null(1, R"(,"refId":"p","masksProperties":[7])") + "]", "[" + Asset("p", Null(1)) + "]"), 1, 0,
       0, T0 + kLayerNs, M0 + 2 * kModelLayerB + kLayerB},
      // A path from 3 vertices to 3 more, its second segment curved: segments
      // of 20, 20 (a curve) and 20 sqrt(2) at the largest, stretched by 1 +
      // 2 x 0.25 (an easing reaching 0.25 below its start); its box 20 wide
      // and 0.25 x 20 beyond each side; 11 points.
      {"a keyframed path",
       Document("[" +
                ShapeLayer(R"({"ty":"sh","ks":{"a":1,"k":[{"t":0,"s":[{"c":true,"v":[[0,0],[10,0],[10,10]],)"
                           R"("i":[[0,0],[0,0],[0,0]],"o":[[0,0],[0,5],[0,0]]}],"i":{"x":0.5,"y":0.5},)"
                           R"("o":{"x":0.5,"y":-0.25}},{"t":5,"s":[{"c":true,"v":[[0,0],[20,0],[20,20]]}]}]}},)" +
                           Fill()) +
                "]"),
       1, 3, 22,
       T0 + kLayerNs + 3 * kItemNs + 22 * kPointNs + kDrawableNs + kFillPixelNs * 900 +
           kCellNs * (30 + 30 * r2 + 30) * r2 + kPieceNs * 1 + kVisitNs * 3,
       M0 + kModelLayerB + kLayerB + 3 * kItemB + 22 * kPointB + kSpanB * (30 + (30 + 30 * r2 + 30) * r2)},
      // An in-tangent of (0, 24) into (10, 0): the first segment a curve
      // whose control polygon is 26 + 24, then lines of 10 and 10 sqrt(2);
      // the box 10 wide and 24 tall (the tangent's end at y = 24).
      {"a path with an in-tangent upright",
       Document("[" +
                ShapeLayer(R"({"ty":"sh","ks":{"a":0,"k":{"c":true,"v":[[0,0],[10,0],[10,10]],)"
                           R"("i":[[0,0],[0,24],[0,0]],"o":[[0,0],[0,0],[0,0]]}}},)" +
                           Fill()) +
                "]"),
       1, 3, 22,
       T0 + kLayerNs + 3 * kItemNs + 22 * kPointNs + kDrawableNs + kFillPixelNs * 240 +
           kCellNs * (50 + 10 + 10 * r2) * r2 + kPieceNs * 1 + kVisitNs * 3,
       M0 + kModelLayerB + kLayerB + 3 * kItemB + 22 * kPointB + kSpanB * (24 + (50 + 10 + 10 * r2) * r2)},
      // Copies -1 and 0 (an offset of -1) of 50 %: the first twice as large.
      {"a repeater shrinking its copies",
       Document("[" +
                ShapeLayer(square + R"(,{"ty":"rp","c":{"a":0,"k":2},"o":{"a":0,"k":-1},"tr":{"ty":"tr",)"
                                    R"("s":{"a":0,"k":[50,50]}}})") +
                "]"),
       1, 8, 56,
       T0 + kLayerNs + 8 * kItemNs + 56 * kPointNs +
           2 * (kDrawableNs + kFillPixelNs * 400 + kCellNs * 80 * r2 + kVisitNs * 4),
       M0 + kModelLayerB + kLayerB + 8 * kItemB + 56 * kPointB + 2 * kSpanB * (20 + 80 * r2)},
      // A group's own transform of 300 %: a square of 30.
      {"a scaled group",
       Document(R"([{"ty":4,"ind":1,"ip":0,"op":10,"st":0,"ks":{},"shapes":[{"ty":"gr","it":[)" + square +
                R"(,{"ty":"tr","s":{"a":0,"k":[300,300]}}]}]}])"),
       1, 3, 28, T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * 900 + kCellNs * 120 * r2 + kVisitNs * 4,
       M0 + shapeLayerB + kSpanB * (30 + 120 * r2)},
      // rlottie names an easing by its tangents printed into 20 bytes: both
      // keyframes here are "100.00_0.50_0.50_1.", so the scale's (0.01 past
      // 110 %) may move with the rotation's (0.99 past): 110 + 0.99 x 10 %,
      // a square of 11.99.
      {"an easing shared by its name cut at 19 characters",
       Document("[" +
                ShapeLayer(square, 1,
                           Placed(R"(,"s":{"a":1,"k":[{"t":0,"s":[100,100],"e":[110,110],)"
                                  R"("i":{"x":[100],"y":[0.5]},"o":{"x":[0.5],"y":[1.01]}},{"t":9}]})")) +
                R"(,{"ty":3,"ind":7,"ip":0,"op":10,"st":0,"ks":{"r":{"a":1,"k":[{"t":0,"s":[0],"e":[1],)"
                R"("i":{"x":[100],"y":[0.5]},"o":{"x":[0.5],"y":[1.99]}},{"t":9}]}}}])"),
       2, 3, 28,
       T0 + kLayerNs + shapeLayerNs + kDrawableNs + kFillPixelNs * 11.99 * 11.99 + kCellNs * 4 * 11.99 * r2 +
           kVisitNs * 4,
       M0 + kModelLayerB + kLayerB + shapeLayerB + kSpanB * (11.99 + 4 * 11.99 * r2)},
      // Both sides of 4 curves of 20, and each side longer by its turn (pi/2 x
      // 2 for each of 8); 4 round joins and 2 round caps: 14 curves of pi;
      // area 80 x 2 + 2 x 2 x 6, rows 20 + 2 x 2 x 5.
      {"a stroked ellipse", Document("[" + ShapeLayer(Ellipse(20) + "," + Stroked(2, 2, 2)) + "]"), 1, 3, 28,
       T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * 184 + kCellNs * (160 + 14 * kPi) * r2 + kPieceNs * 22 +
           kVisitNs * 22,
       M0 + shapeLayerB + kSpanB * (40 + (160 + 14 * kPi) * r2)},
      // A paint after a repeater paints all its copies: 8 lines, 200 pixels.
      {"a paint after a repeater",
       Document("[" + ShapeLayer(Rect(10) + R"(,{"ty":"rp","c":{"a":0,"k":2}},)" + Fill()) + "]"), 1, 7, 56,
       T0 + kLayerNs + 7 * kItemNs + 56 * kPointNs + kDrawableNs + kFillPixelNs * 200 + kCellNs * 80 * r2 +
           kVisitNs * 8,
       M0 + kModelLayerB + kLayerB + 7 * kItemB + 56 * kPointB + kSpanB * (20 + 80 * r2)},
      // A hold does not ease: the scale reaches 200 %, not past it.
      {"a held keyframe",
       Document("[" +
                ShapeLayer(square, 1,
                           Placed(R"(,"s":{"a":1,"k":[{"t":0,"s":[100,100],"e":[200,200],"h":1,)"
                                  R"("i":{"x":[0.5],"y":[0.5]},"o":{"x":[0.5],"y":[-0.5]}},{"t":9}]})")) +
                "]"),
       1, 3, 28, T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * 400 + kCellNs * 80 * r2 + kVisitNs * 4,
       M0 + shapeLayerB + kSpanB * (20 + 80 * r2)},
      // Track matte kinds 1 to 4 keep two surfaces each; 0 and 5 are none.
      {"track mattes of each kind",
       Document("[" + Times(6, ",", [](int i) { return Null(i + 1, R"(,"tt":)" + std::to_string(i)); }) + "]"), 6, 0, 0,
       T0 + 6 * kLayerNs + 4 * kMattePixelNs * S, M0 + 6 * (kModelLayerB + kLayerB) + 4 * 2 * kPixelB * S, 0, 4},
      // Without "lc" and "lj" a stroke's caps and joins are round.
      {"a stroke of the default caps and joins",
       Document("[" + ShapeLayer(Rect(10) + R"(,{"ty":"st","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":2}})") +
                "]"),
       1, 3, 28, T0 + shapeLayerNs + roundNs, M0 + shapeLayerB + roundB},
      // A translucent precomposition closed, an opaque one of two layers, then
      // two translucent ones nested: at most two surfaces at once.
      {"translucent precompositions one after another",
       Document("[" + Use("p", 1, 50) + "," + Use("a", 2) + "," + Use("q", 3, 50) + "]",
                "[" + Asset("p", Null(1) + "," + Null(2)) + "," + Asset("a", Null(1) + "," + Null(2)) + "," +
                    Asset("q", Use("r", 1, 50) + "," + Null(2)) + "," + Asset("r", Null(1) + "," + Null(2)) + "]"),
       11, 0, 0, T0 + 11 * kLayerNs + 3 * kSurfacePixelNs * S, M0 + 11 * (kModelLayerB + kLayerB) + 2 * kPixelB * S,
       0, 0, 2},
      // A precomposition layer naming no asset shows nothing.
      {"a precomposition layer naming no asset", Document("[" + Use("nowhere", 1) + "]"), 1, 0, 0, T0 + kLayerNs,
       M0 + kModelLayerB + kLayerB},
      // The text twice, 24 bytes a value in rlottie's model...
      {"the document's text and values", Document("[" + ShapeLayer(square) + "]"), 1, 3, 28,
       T0 + shapeLayerNs + squareNs, M0 + shapeLayerB + squareB + kTextB * 1000 + kModelValueB * 100, 0, 0, 0, {}, 1000,
       100},
      // ... unless the engine's parse (the text twice, 64 bytes a value) is larger.
      {"a parse larger than the rest", Document("[" + ShapeLayer(square) + "]"), 1, 3, 28, T0 + shapeLayerNs + squareNs,
       kTextB * 1000 + kJsonValueB * 1e6, 0, 0, 0, {}, 1000, 1000000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome o = MeasureOf(row.document, row.pictures, row.textBytes, row.values);
    ASSERT_FALSE(o.refused) << o.message;
    EXPECT_EQ(o.m.layers, row.layers);
    EXPECT_EQ(o.m.shapes, row.shapes);
    EXPECT_NEAR(o.m.points, row.points, 1e-9);
    EXPECT_EQ(o.m.masks, row.masks);
    EXPECT_EQ(o.m.mattes, row.mattes);
    EXPECT_EQ(o.m.precompDepth, row.depth);
    EXPECT_NEAR(o.m.drawSeconds * 1e9, row.ns, 1e-3);
    EXPECT_NEAR(o.m.memoryBytes, row.bytes, 1e-3);
  }
}

// Taller stages are rasterised in bands of 64 rows: an edge is visited in
// each, a line walked whole in each it crosses, a curve split in each.
TEST(LottieCostModel, BandsScalesAndTiltsAsDocumented) {
  const double S = 64 * 192;  // three bands
  const double T0 = kFrameNs + kStagePixelNs * S, M0 = 2 * kPixelB * S;
  const double shapeLayerNs = kLayerNs + 3 * kItemNs + 28 * kPointNs;
  const double shapeLayerB = kModelLayerB + kLayerB + 3 * kItemB + 28 * kPointB;
  // 4 x 3 visits; every span: the stage's 192 rows and 4 edges of at most
  // 64 + 192 cells.
  const double visits = kVisitNs * 4 * 3;
  // A filled square of 512 on the stage of three bands, its layer turned by `turn`.
  const auto turnedSquare = [](const std::string& turn) {
    return Document("[" + ShapeLayer(Rect(512) + "," + Fill(), 1, Placed(turn)) + "]", "[]", 64, 192);
  };
  // A turn about `axis` eased linearly from `from` to `to` degrees over the layer.
  const auto turning = [](const std::string& axis, const std::string& from, const std::string& to) {
    return R"(,")" + axis + R"(":{"a":1,"k":[{"t":0,"s":[)" + from + R"(],"e":[)" + to +
           R"(],"i":{"x":[0.5],"y":[0.5]},"o":{"x":[0.5],"y":[0.5]}},{"t":9}]})";
  };
  struct Row {
    const char* name;
    std::string document;
    double ns, bytes;
  } const rows[] = {
      // Lines of 100 cross 1 + 100 / 64 bands: walked 0.5625 times more
      // outside their own.
      {"a square of 100", Document("[" + ShapeLayer(Rect(100) + "," + Fill()) + "]", "[]", 64, 192),
       T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * 1e4 + kCellNs * 400 * r2 + kPassNs * 400 * r2 * 1.5625 + visits,
       M0 + shapeLayerB + kSpanB * (100 + 400 * r2)},
      // Curves of 300: 3 pieces of 128 in each of the 3 bands (no more than
      // the stage has); the stage covered.
      {"an ellipse of 300", Document("[" + ShapeLayer(Ellipse(300) + "," + Fill()) + "]", "[]", 64, 192),
       T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * S + kCellNs * 1200 * r2 + kPieceNs * 4 * 3 * 3 + visits,
       M0 + shapeLayerB + kSpanB * (192 + 4 * 256)},
      // Scaled 10^6 %, lines of 10^5: each walked at most 78 125 cells, in
      // all 3 bands.
      {"a square scaled far past the stage",
       Document("[" + ShapeLayer(Rect(10) + "," + Fill(), 1, Transform(1e6)) + "]", "[]", 64, 192),
       T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * S + kCellNs * 4 * 78125 + kPassNs * 4 * 78125 * 2 + visits,
       M0 + shapeLayerB + kSpanB * (192 + 4 * 256)},
      // Turned 30 degrees about x: |sin| 1/2 of content 512 from the anchor,
      // 1/4 of rlottie's 1024 towards the eye: drawn 4/3 as large.
      {"a layer turned about x",
       turnedSquare(R"(,"rx":{"a":0,"k":30})"),
       T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * S + kCellNs * 4 * 512 * 4 / 3 * r2 +
           kPassNs * 4 * 512 * 4 / 3 * r2 * 2 + visits,
       M0 + shapeLayerB + kSpanB * (192 + 4 * 256)},
      // Between 269.5 and 270.5 degrees about y the turn passes 270: |sin| 1,
      // half way to the eye, drawn twice as large.
      {"a layer turning through 270 degrees about y",
       turnedSquare(turning("ry", "269.5", "270.5")),
       T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * S + kCellNs * 4 * 1024 * r2 + kPassNs * 4 * 1024 * r2 * 2 +
           visits,
       M0 + shapeLayerB + kSpanB * (192 + 4 * 256)},
      // A turn of 180 degrees or more passes a peak wherever it starts.
      {"a layer turning 200 degrees about x",
       turnedSquare(turning("rx", "0", "200")),
       T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * S + kCellNs * 4 * 1024 * r2 + kPassNs * 4 * 1024 * r2 * 2 +
           visits,
       M0 + shapeLayerB + kSpanB * (192 + 4 * 256)},
      // 20 degrees about x and 10 about y: their |sin|s add up.
      {"a layer turned about x and y",
       turnedSquare(R"(,"rx":{"a":0,"k":20},"ry":{"a":0,"k":-10})"),
       T0 + shapeLayerNs + kDrawableNs + kFillPixelNs * S +
           (kCellNs + 2 * kPassNs) * 4 * 512 * r2 /
               (1 - (std::sin(20 * kPi / 180) + std::sin(10 * kPi / 180)) * 512 / 1024) +
           visits,
       M0 + shapeLayerB + kSpanB * (192 + 4 * 256)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome o = MeasureOf(row.document);
    ASSERT_FALSE(o.refused) << o.message;
    EXPECT_NEAR(o.m.drawSeconds * 1e9, row.ns, 1e-3);
    EXPECT_NEAR(o.m.memoryBytes, row.bytes, 1e-3);
  }

  // Content 7/8 of the way to the eye is refused; just nearer it is drawn.
  const auto turned = [](int side) {
    return MeasureOf(Document("[" + ShapeLayer(Rect(side) + "," + Fill(), 1, Placed(R"(,"rx":{"a":0,"k":90})")) + "]"));
  };
  EXPECT_FALSE(turned(895).refused) << turned(895).message;
  const Outcome near = turned(896);
  EXPECT_TRUE(near.refused);
  EXPECT_EQ(near.message,
            "a 3D rotation brings content 896 pixels from its layer's anchor so near the eye that rlottie would draw "
            "it without bound");
  EXPECT_EQ(near.where, "/layers/0/ks");

  // A child's position split into "x" and "y" carries its content as far
  // from its parent's anchor: a null child at (x, y) reaches sqrt(2) x
  // max(|x|, |y|), which the parent's turn of 90 degrees about x brings
  // near the eye. 633 sqrt(2) = 895.2 is drawn, 634 sqrt(2) = 896.6 refused.
  const auto splitUnderTurn = [](const std::string& x, const std::string& y) {
    return MeasureOf(Document(R"([{"ty":3,"ind":1,"ip":0,"op":10,"st":0,"ks":)" + Placed(R"(,"rx":{"a":0,"k":90})") +
                              R"(},{"ty":3,"ind":2,"parent":1,"ip":0,"op":10,"st":0,"ks":{"p":{"s":true,"x":)" + x +
                              R"(,"y":)" + y + "}}}]"));
  };
  const std::string zero = R"({"a":0,"k":0})";
  const struct {
    const char* name;
    std::string x, y;
    bool refused;
  } splits[] = {
      {"x 633", R"({"a":0,"k":633})", zero, false},
      {"x 634", R"({"a":0,"k":634})", zero, true},
      {"y -633", zero, R"({"a":0,"k":-633})", false},
      {"y -634", zero, R"({"a":0,"k":-634})", true},
      {"x keyframed from 0 to 634",
       R"({"a":1,"k":[{"t":0,"s":[0],"e":[634],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":9}]})", zero, true},
  };
  for (const auto& split : splits) {
    SCOPED_TRACE(split.name);
    const Outcome o = splitUnderTurn(split.x, split.y);
    EXPECT_EQ(o.refused, split.refused) << o.message;
    if (split.refused) {
      EXPECT_EQ(o.message,
                "a 3D rotation brings content 897 pixels from its layer's anchor so near the eye that rlottie would "
                "draw it without bound");
      EXPECT_EQ(o.where, "/layers/0/ks");
    }
  }
}

// How large a zoomed camera may draw: the area at which what grows with it
// stays within 1 s and 768 MiB.
TEST(LottieCostModel, AZoomedFrameIsBoundedByWhatGrowsWithItsArea) {
  const double S = 1024 * 1024;
  // 20 mattes of empty layers: the area's time 0.3 + 20 x 7 ns a pixel, its
  // memory 2 + 20 x 2 surfaces; the rest 40 layers in the model and drawn.
  const std::string mattes =
      Times(40, ",", [](int i) { return Null(i + 1, i % 2 ? R"(,"tt":1)" : R"(,"td":1)"); });
  const Outcome matted = MeasureOf(Document("[" + mattes + "]", "[]", 1024, 1024));
  ASSERT_FALSE(matted.refused) << matted.message;
  EXPECT_EQ(matted.m.mattes, 20);
  EXPECT_NEAR(matted.m.drawSeconds * 1e9, kFrameNs + 40 * kLayerNs + (kStagePixelNs + 20 * kMattePixelNs) * S, 1e-3);
  const double mattedGrows = 42 * kPixelB * S, mattedStays = 40 * (kModelLayerB + kLayerB);
  EXPECT_NEAR(matted.m.memoryBytes, mattedGrows + mattedStays, 1e-3);
  // Memory binds: (768 MiB - what stays) / what grows, times the area.
  EXPECT_NEAR(matted.m.maxRenderPixels, (768.0 * (1 << 20) - mattedStays) / mattedGrows * S, 1e-3);

  // 40 translucent precompositions of two layers, one at a time: the area's
  // time 0.3 + 40 x 2.5 ns a pixel, its memory three surfaces.
  const std::string uses = Times(40, ",", [](int i) { return Use("p", i + 1, 50); });
  const Outcome translucent =
      MeasureOf(Document("[" + uses + "]", "[" + Asset("p", Null(1) + "," + Null(2)) + "]", 1024, 1024));
  ASSERT_FALSE(translucent.refused) << translucent.message;
  const double fixedNs = kFrameNs + 120 * kLayerNs, areaNs = (kStagePixelNs + 40 * kSurfacePixelNs) * S;
  EXPECT_NEAR(translucent.m.drawSeconds * 1e9, fixedNs + areaNs, 1e-3);
  EXPECT_NEAR(translucent.m.memoryBytes, 3 * kPixelB * S + 42 * kModelLayerB + 120 * kLayerB, 1e-3);
  // Time binds: (1 s - what stays) / what grows, times the area.
  EXPECT_NEAR(translucent.m.maxRenderPixels, (1e9 - fixedNs) / areaNs * S, 1e-3);
}

// Each limit: a document at it is measured, one just past it refused, with
// the limit and the place in the message.
TEST(LottieCostModel, EachLimitHoldsAtItsValueAndRefusesJustPast) {
  struct Row {
    const char* name;
    std::string at, past;
    std::string message, where;
    std::vector<vexel::LottiePicture> atPictures = {}, pastPictures = {};
  };
  // A layer of one group: a rectangle in a repeater of `copies`: 2 + 2 x
  // copies shape items.
  const auto repeated = [](int copies) {
    return Document("[" +
                    ShapeLayer(Rect(4) + R"(,{"ty":"rp","c":{"a":0,"k":)" + std::to_string(copies) +
                               R"(},"o":{"a":0,"k":0}})") +
                    "]");
  };
  // 1000 copies of a polygon of 666 corners: 1000 x (3 x 666 + 2) points;
  // past: an empty path's 2 points more.
  const std::string polygons =
      ShapeLayer(Polygon(665, 20) + R"(,{"ty":"rp","c":{"a":0,"k":1000},"o":{"a":0,"k":0}})");
  const std::string empty = ShapeLayer(R"({"ty":"sh","ks":{"a":0,"k":{"c":false,"v":[]}}})", 2);
  // 100 uses of a layer of 50 masks; past: a layer of one more.
  const std::string mask = R"({"mode":"a","pt":{"a":0,"k":)" + kSquarePath + R"(},"o":{"a":0,"k":100}})";
  const std::string masks = Times(50, ",", [&mask](int) { return mask; });
  const std::string maskAsset = "[" + Asset("m", Null(1, R"(,"masksProperties":[)" + masks + "]")) + "]";
  const std::string maskUses = Times(100, ",", [](int i) { return Use("m", i + 1); });
  // 200 uses of a matte and its layer; past: 201.
  const std::string matteAsset = "[" + Asset("t", Null(1, R"(,"td":1)") + "," + Null(2, R"(,"tt":1)")) + "]";
  const auto matteUses = [](int n) { return Times(n, ",", [](int i) { return Use("t", i + 1); }); };
  // Stage-sized mattes on 1024 x 1024: 62 of them and their layers take 8
  // MiB x 63 + 124 layers' 2 KiB, within 512 MiB; 63 take 512.25 MiB.
  const auto stageMattes = [](int n) {
    return Document("[" + Times(2 * n, ",", [](int i) { return Null(i + 1, i % 2 ? R"(,"tt":1)" : R"(,"td":1)"); }) +
                        "]",
                    "[]", 1024, 1024);
  };
  // Translucent precompositions of 1024 x 1024 (2.5 ns x 2^20 each, and 3
  // layers of 2 us): 189 take 2 ms + 0.3 ns x 2^20 + 189 x 2 627 440 ns =
  // 0.499 s; 190 take 0.5015 s.
  const auto surfaces = [](int n) {
    return Document("[" + Times(n, ",", [](int i) { return Use("p", i + 1, 50); }) + "]",
                    "[" + Asset("p", Null(1) + "," + Null(2)) + "]", 1024, 1024);
  };
  const auto dashed = [](const std::string& length) {
    return Document("[" +
                    ShapeLayer(Rect(10) + "," +
                               Stroked(2, 2, 2,
                                       R"(,"d":[{"n":"d","v":{"a":0,"k":)" + length +
                                           R"(}},{"n":"g","v":{"a":0,"k":2}}])")) +
                    "]");
  };
  const std::vector<Row> rows = {
      {"layer instances: 16 x (1 + 1249), then 3 x (1 + 6666)",
       Document("[" + Times(16, ",", [](int i) { return Use("n", i + 1); }) + "]",
                "[" + Asset("n", Times(1249, ",", [](int i) { return Null(i + 1); })) + "]"),
       Document("[" + Times(3, ",", [](int i) { return Use("n", i + 1); }) + "]",
                "[" + Asset("n", Times(6666, ",", [](int i) { return Null(i + 1); })) + "]"),
       "the layers make more than 20000 layer instances, every use of a precomposition counted",
       "/assets/0/layers/6665"},
      {"shape items: 2 + 2 x 99999, then 2 + 2 x 100000", repeated(99999), repeated(100000),
       "the shapes make more than 200000 shape items, repeater copies and every use of a precomposition counted",
       "/layers/0"},
      {"path points: 2 000 000, then 2 more", Document("[" + polygons + "]"),
       Document("[" + polygons + "," + empty + "]"),
       "the paths make more than 2000000 points for each frame, repeater copies and every use of a precomposition "
       "counted",
       "/layers/1"},
      {"masks: 100 x 50, then one more", Document("[" + maskUses + "]", maskAsset),
       Document("[" + maskUses + "," + Null(101, R"(,"masksProperties":[)" + mask + "]") + "]",
                maskAsset),
       "more than 5000 masks, every use of a precomposition counted", "/layers/100"},
      {"track mattes: 200, then 201", Document("[" + matteUses(200) + "]", matteAsset),
       Document("[" + matteUses(201) + "]", matteAsset),
       "more than 200 track mattes, every use of a precomposition counted", "/assets/0/layers/1"},
      {"nesting: 32 levels, then 33", NestedPrecompositions(32, 1), NestedPrecompositions(33, 1),
       "precompositions nest deeper than 32 levels", "/assets/31/layers/0"},
      {"one picture: 4096 x 4096, then 4097 x 4096", Document("[]"), Document("[]"),
       "a picture of 4097 x 4096 pixels is larger than the limit of 16777216 pixels (4096 x 4096)", "/assets/0",
       {{"/assets/0", 4096, 4096}}, {{"/assets/0", 4097, 4096}}},
      {"all pictures: two of 4096 x 4096, then one pixel more", Document("[]"), Document("[]"),
       "the pictures hold 33554433 pixels, more than the limit of 33554432 (2 pictures of 4096 x 4096)", "/assets/2",
       {{"/assets/0", 4096, 4096}, {"/assets/1", 4096, 4096}},
       {{"/assets/0", 4096, 4096}, {"/assets/1", 4096, 4096}, {"/assets/2", 1, 1}}},
      {"dash lengths: 0.5, then -0.5", dashed("0.5"), dashed("-0.5"),
       "a dash or gap can be shorter than 0, which rlottie's dasher never finishes", "/layers/0/shapes/0/it/1/d/0"},
      {"memory: 62 stage-sized mattes, then 63", stageMattes(62), stageMattes(63),
       "loading and drawing would take about 512 MiB of memory, more than the limit of 512 MiB", "/layers/125"},
      {"time: 189 translucent precompositions, then 190", surfaces(189), surfaces(190),
       "drawing a frame would take about 0.502 s, more than the limit of 0.5 s", "/assets/0/layers/0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome at = MeasureOf(row.at, row.atPictures);
    EXPECT_FALSE(at.refused) << at.message;
    const Outcome past = MeasureOf(row.past, row.pastPictures);
    EXPECT_TRUE(past.refused);
    EXPECT_EQ(past.message, row.message);
    EXPECT_EQ(past.where, row.where);
  }
  // What the documents at the limits measure.
  EXPECT_EQ(MeasureOf(repeated(99999)).m.shapes, 200000);
  EXPECT_EQ(MeasureOf(Document("[" + polygons + "]")).m.points, 2000000);
  EXPECT_EQ(MeasureOf(Document("[" + maskUses + "]", maskAsset)).m.masks, 5000);
  EXPECT_EQ(MeasureOf(Document("[" + matteUses(200) + "]", matteAsset)).m.mattes, 200);
  EXPECT_EQ(MeasureOf(NestedPrecompositions(32, 1)).m.precompDepth, 32);
  const Outcome cycle = MeasureOf(Document("[" + Use("p", 1) + "]", "[" + Asset("p", Use("q", 1)) + "," +
                                                                         Asset("q", Use("p", 1) + "," + Null(2)) + "]"));
  EXPECT_EQ(cycle.message, "precompositions use one another in a cycle");
  EXPECT_EQ(cycle.where, "/assets/1/layers/0/refId");
}

}  // namespace
