// rlottie's drawing faults that the patches in outside/vexelplayer/rlottie-patches/ mend, one test for each patch
// (named for it), through the engine. The expected pixels are worked out from what the documents mean (as
// lottie-web draws them), not from what rlottie drew.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "RasterThreads.h"
#include "executor/FailingAllocation.h"
#include "support/TempMovie.h"

namespace {

using engine_test::Picture;
using testsupport::TempMovie;

// Lottie documents at 10 frames a second, from frame 0, built from a few parts.
std::string Doc(int w, int h, const std::string& layers, int op = 10, const std::string& assets = "") {
  return R"({"v":"5.7.0","fr":10,"ip":0,"op":)" + std::to_string(op) + R"(,"w":)" + std::to_string(w) + R"(,"h":)" +
         std::to_string(h) + assets + R"(,"layers":[)" + layers + "]}";
}

// A transform at `p` (no anchor, scale 100 %, opacity 100 %), with `more` members.
std::string Transform(const std::string& p, const std::string& more = "") {
  return R"({"a":{"a":0,"k":[0,0]},"p":{"a":0,"k":)" + p + R"(},"s":{"a":0,"k":[100,100]},"o":{"a":0,"k":100})" + more +
         "}";
}

std::string Fill(const char* rgba) {
  return std::string(R"({"ty":"fl","c":{"a":0,"k":)") + rgba + R"(},"o":{"a":0,"k":100},"r":1})";
}
const std::string kRedFill = Fill("[1,0,0,1]");
const std::string kGroupTransform = R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},)"
                                    R"("s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}})";

// A shape layer of one group holding `items`; `head` and `tail` add layer members before "ind" and after "ks".
std::string ShapeLayer(const std::string& ks, const std::string& items, const std::string& head = R"("ddd":0,)",
                       int ind = 1, const std::string& tail = "") {
  return "{" + head + R"("ind":)" + std::to_string(ind) + R"(,"ty":4,"nm":"layer )" + std::to_string(ind) +
         R"(","ip":0,"op":1000,"st":0,"sr":1,"ks":)" + ks + tail + R"(,"shapes":[{"ty":"gr","it":[)" + items + "," +
         kGroupTransform + "]}]}";
}

std::string Rect(double cx, double cy, double w, double h) {
  char text[160];
  std::snprintf(text, sizeof text,
                R"({"ty":"rc","d":1,"s":{"a":0,"k":[%g,%g]},"p":{"a":0,"k":[%g,%g]},"r":{"a":0,"k":0}})", w, h, cx, cy);
  return text;
}

// A linear keyframed value from `from` at frame 0 to `to` at frame `until`.
std::string Linear(const std::string& from, const std::string& to, int until) {
  return R"({"a":1,"k":[{"t":0,"s":)" + from + R"(,"e":)" + to +
         R"(,"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":)" + std::to_string(until) + R"(,"s":)" + to + "}]}";
}

struct Point {
  int x, y;
  bool covered;  // opaque there, or else transparent
};

class RlottieFault : public engine_test::Engine {
 public:
  // Draws frame `frame` of `doc` (clamped into the movie), which must succeed.
  void Draws(const std::string& doc, int frame) {
    if (player.handle) VPW_Destroy(&player);
    TempMovie movie(doc, "fuzzed", ".json");
    Picture* b = nullptr;
    Open(movie.Path(), &b);
    if (!b) return;
    const std::int32_t total = VPW_TotalFrames(&player);
    EXPECT_EQ(VPW_GotoFrame(&player, std::min(frame, total - 1)), 0);
    EXPECT_EQ(Draw(*b), 0) << frame;
  }

 protected:
  // Frame `frame` of `doc` as the engine draws it at the stage's size.
  Picture Frame(const std::string& doc, int frame = 0) {
    if (player.handle) VPW_Destroy(&player);
    TempMovie movie(doc, "fault", ".json");
    Picture* b = nullptr;
    Open(movie.Path(), &b);
    if (!b) return Picture(1, 1);
    EXPECT_EQ(VPW_GotoFrame(&player, frame), 0);
    EXPECT_EQ(Draw(*b), 0);
    return *b;
  }
  // The points of `points` whose coverage is not as they say, listed for the failure message.
  static std::string Wrong(const Picture& b, const std::vector<Point>& points) {
    std::string wrong;
    for (const Point& p : points) {
      const unsigned alpha = b.At(p.x, p.y) >> 24;
      if (p.covered ? alpha < 250 : alpha > 5) {
        wrong += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ") alpha " + std::to_string(alpha) + "; ";
      }
    }
    return wrong;
  }
};

// The channel `shift` (16 red, 8 green, 0 blue, 24 alpha) of a pixel.
int Channel(std::uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }

TEST_F(RlottieFault, GradientRestartsEvery2048Pixels) {
  // A linear gradient from black at x 0 to white at x 4096 across the whole row.
  const std::string gradient =
      R"({"ty":"gf","o":{"a":0,"k":100},"r":1,"s":{"a":0,"k":[0,0]},"e":{"a":0,"k":[4096,0]},"t":1,)"
      R"("g":{"p":2,"k":{"a":0,"k":[0,0,0,0,1,1,1,1]}}})";
  const Picture b = Frame(Doc(4096, 4, ShapeLayer(Transform("[0,0]"), Rect(2048, 2, 4096, 4) + "," + gradient)));
  ASSERT_EQ(b.width, 4096);
  for (int x : {100, 1000, 2047, 2048, 2100, 3000, 4000}) {
    // rlottie's colour table runs about 3 levels behind the exact value.
    EXPECT_NEAR(Channel(b.At(x, 1), 16), 255.0 * (x + 0.5) / 4096, 5) << x;
  }
  // Rising everywhere, a level or two at a step.
  for (int x = 1; x < b.width; ++x) {
    const int step = Channel(b.At(x, 1), 16) - Channel(b.At(x - 1, 1), 16);
    ASSERT_TRUE(step >= 0 && step <= 2) << "from x " << x - 1 << " to " << x << ": " << step;
  }
}

TEST_F(RlottieFault, GradientRestartsEvery2048PixelsInBounceAt4K) {
  // samples/bounce.json's background is a full-frame radial gradient: rendered at 3840 x 2160, column 2048 must
  // continue column 2047 as its neighbours continue each other.
  Picture* first = nullptr;
  Open(std::string(VXM_SAMPLES) + "/bounce.json", &first);
  ASSERT_NE(first, nullptr);
  Picture big = testsupport::EngineBitmap(3840, 2160);
  Attach(big);
  const VPMatrix doubled{int(2 * 4 / 20.0 * 65536), 0, 0, int(2 * 4 / 20.0 * 65536), 0, 0};
  ASSERT_EQ(VPW_SetCamera(&player, &doubled), 0);
  ASSERT_EQ(VPW_GotoFrame(&player, 0), 0);
  ASSERT_EQ(Draw(big), 0);
  int seams = 0;
  for (int y = 0; y < big.height; y += 4) {
    auto step = [&](int x) {
      int most = 0;
      for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(Channel(big.At(x, y), shift) - Channel(big.At(x - 1, y), shift)));
      return most;
    };
    // A jump between two smooth stretches (a shape's edge has a soft side).
    seams += step(2048) > 4 && step(2047) <= 2 && step(2049) <= 2;
  }
  EXPECT_EQ(seams, 0) << "rows with a seam at x 2048, of " << big.height / 4;
}

// A star or polygon of outer radius 100 (inner 30) at (200,200) on a 400 x 400 stage, its corners rounded by
// `roundness` per cent.
std::string Polystar(int type, double points, double rotation, double roundness = 0) {
  char text[400];
  std::snprintf(text, sizeof text,
                R"({"ty":"sr","sy":%d,"d":1,"pt":{"a":0,"k":%g},"p":{"a":0,"k":[0,0]},"r":{"a":0,"k":%g},)"
                R"("ir":{"a":0,"k":30},"is":{"a":0,"k":%g},"or":{"a":0,"k":100},"os":{"a":0,"k":%g}})",
                type, points, rotation, roundness, roundness);
  return Doc(400, 400, ShapeLayer(Transform("[200,200]"), std::string(text) + "," + kRedFill));
}

// The pixel at `distance` from the centre (200,200) in the direction `degrees` clockwise from straight up.
Point Polar(double degrees, double distance, bool covered) {
  const double t = degrees * 3.14159265358979 / 180;
  return {int(std::floor(200 + distance * std::sin(t))), int(std::floor(200 - distance * std::cos(t))), covered};
}

TEST_F(RlottieFault, PolystarRotatedTwice) {
  // With a point straight up at rotation 0, rotation 30 turns the points clockwise by 30 degrees, once.
  struct Case {
    const char* what;
    int type, points;
    std::vector<Point> at;
  } cases[] = {
      {"4-point star", 1, 4, {Polar(30, 70, true), Polar(120, 70, true), Polar(60, 70, false), Polar(150, 70, false)}},
      {"triangle", 2, 3, {Polar(270, 80, true), Polar(30, 80, true), Polar(180, 80, false), Polar(90, 80, false)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrong(Frame(Polystar(c.type, c.points, 30)), c.at), "") << c.what;
}

TEST_F(RlottieFault, PolygonStartsOffVertical) {
  // A triangle at rotation 0 has a point straight up: its top is mirror-symmetric about x = 200.
  const Picture b = Frame(Polystar(2, 3, 0));
  double sum = 0, moment = 0;
  for (int y = 95; y < 140; ++y) {
    for (int x = 100; x < 300; ++x) {
      const double alpha = b.At(x, y) >> 24;
      sum += alpha;
      moment += alpha * (x + 0.5);
    }
  }
  ASSERT_GT(sum, 0);
  EXPECT_NEAR(moment / sum, 200, 0.2);
}

TEST_F(RlottieFault, PolystarPartialPointsAndRoundness) {
  // As lottie-web draws them: a fractional count is cut to its whole part (5.5 points: a 5-point star, a point
  // straight up), and a corner rounded 100 % has handles pi r / 2n long along the circle through it, so the
  // middle of a rounded triangle's side (straight: 50 from the centre) bulges out to 84.
  struct Case {
    const char* what;
    int type;
    double points, roundness;
    std::vector<Point> at;
  } cases[] = {
      {"star of 5.5 points",
       1,
       5.5,
       0,
       {Polar(0, 90, true), Polar(72, 90, true), Polar(144, 90, true), Polar(288, 90, true), Polar(36, 60, false),
        Polar(324, 60, false), Polar(180, 60, false)}},
      {"triangle rounded 100 %", 2, 3, 100, {Polar(60, 80, true), Polar(180, 80, true), Polar(60, 88, false)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrong(Frame(Polystar(c.type, c.points, 0, c.roundness)), c.at), "") << c.what;
}

TEST_F(RlottieFault, LayerWithoutDddTakenAs3d) {
  // A 200 x 40 bar at (200,200) turned by 90 degrees stands upright: a 2-D layer by "r", a 3-D one by "rz".
  const std::vector<Point> upright = {{200, 130, true}, {200, 270, true}, {270, 200, false}, {130, 200, false}};
  const std::string bar = Rect(0, 0, 200, 40) + "," + kRedFill;
  const std::string r90 = Transform("[200,200]", R"(,"r":{"a":0,"k":90})");
  const std::string rz90 = Transform("[200,200]", R"(,"rx":{"a":0,"k":0},"ry":{"a":0,"k":0},"rz":{"a":0,"k":90},)"
                                                  R"("or":{"a":0,"k":[0,0,0]})");
  struct Case {
    const char* what;
    std::string layer;
  } cases[] = {
      {"no ddd", ShapeLayer(r90, bar, "")},
      {"ddd 0 after ks", ShapeLayer(r90, bar, "", 1, R"(,"ddd":0)")},
      {"ddd 0", ShapeLayer(r90, bar)},
      {"ddd 1", ShapeLayer(rz90, bar, R"("ddd":1,)")},
      {"ddd 1 after ks", ShapeLayer(rz90, bar, "", 1, R"(,"ddd":1)")},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrong(Frame(Doc(400, 400, c.layer)), upright), "") << c.what;
}

TEST_F(RlottieFault, SkewIgnored) {
  // Skew 45 along the axis 0 moves x by -y: a 100 x 100 square centred at (150,100) becomes the parallelogram
  // (150,50) (250,50) (150,150) (50,150). Skew 30 along the axis 90 moves y by tan 30 x instead: the square
  // (0,0)-(100,100) anchored at (50,50) and put at (100,100) spans x 50 to 150, y from 21.1 + 0.577 (x - 50) to
  // 121.1 + 0.577 (x - 50).
  const std::string square = Rect(0, 0, 100, 100) + "," + kRedFill;
  const std::vector<Point> leaning = {{220, 60, true}, {80, 140, true},   {150, 100, true}, {240, 55, true},
                                      {62, 145, true}, {190, 140, false}, {105, 60, false}};
  const std::string skewed = R"(,"sk":{"a":0,"k":45},"sa":{"a":0,"k":0})";
  const std::string group = R"({"ty":"gr","it":[)" + square +
                            R"(,{"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},)"
                            R"("s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100})" +
                            skewed + "}]}";
  // From 0 at frame 0 to 45 at frame 10.
  const std::string keyframed =
      Transform("[150,100]", R"(,"sk":)" + Linear("[0]", "[45]", 10) + R"(,"sa":{"a":0,"k":0})");
  struct Case {
    const char* what;
    std::string doc;
    int frame;
    std::vector<Point> at;
  } cases[] = {
      {"layer, axis 0", Doc(300, 200, ShapeLayer(Transform("[150,100]", skewed), square)), 0, leaning},
      {"group, axis 0", Doc(300, 200, ShapeLayer(Transform("[150,100]"), group)), 0, leaning},
      {"keyframed, at 45", Doc(300, 200, ShapeLayer(keyframed, square), 11), 10, leaning},
      {"keyframed, at 0",
       Doc(300, 200, ShapeLayer(keyframed, square), 11),
       0,
       {{105, 60, true}, {190, 140, true}, {220, 60, false}, {80, 140, false}}},
      {"layer, axis 90",
       Doc(200, 200,
           ShapeLayer(R"({"a":{"a":0,"k":[50,50]},"p":{"a":0,"k":[100,100]},"s":{"a":0,"k":[100,100]},)"
                      R"("o":{"a":0,"k":100},"sk":{"a":0,"k":30},"sa":{"a":0,"k":90}})",
                      Rect(50, 50, 100, 100) + "," + kRedFill)),
       0,
       {{140, 165, true}, {60, 35, true}, {140, 60, false}, {60, 140, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrong(Frame(c.doc, c.frame), c.at), "") << c.what;
}

TEST_F(RlottieFault, DashArrayWithoutOffsetMisread) {
  // A 400-pixel line along y = 50, 10 wide with butt caps, dashed by the named entries.
  auto line = [](const std::vector<std::pair<const char*, int>>& entries) {
    std::string dashes;
    for (const auto& [name, value] : entries) {
      dashes += std::string(dashes.empty() ? "" : ",") + R"({"n":")" + name + R"(","nm":")" + name +
                R"(","v":{"a":0,"k":)" + std::to_string(value) + "}}";
    }
    const std::string path =
        R"({"ty":"sh","ks":{"a":0,"k":{"i":[[0,0],[0,0]],"o":[[0,0],[0,0]],"v":[[0,50],[400,50]],"c":false}}})";
    const std::string stroke = R"({"ty":"st","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":10},)"
                               R"("lc":1,"lj":1,"ml":4,"d":[)" +
                               dashes + "]}";
    return Doc(400, 100, ShapeLayer(Transform("[0,0]"), path + "," + stroke));
  };
  struct Case {
    const char* what;
    std::string doc;
    std::vector<Point> at;
  } cases[] = {
      {"[d 40]: dash 40, gap 40",
       line({{"d", 40}}),
       {{20, 50, true}, {60, 50, false}, {100, 50, true}, {140, 50, false}, {380, 50, false}}},
      {"[d 40, g 20]",
       line({{"d", 40}, {"g", 20}}),
       {{5, 50, true}, {30, 50, true}, {50, 50, false}, {70, 50, true}, {110, 50, false}}},
      {"[d 40, o 10]: started 10 in",
       line({{"d", 40}, {"o", 10}}),
       {{5, 50, true}, {35, 50, false}, {65, 50, false}, {75, 50, true}}},
      {"[d 40, g 20, o 0]",
       line({{"d", 40}, {"g", 20}, {"o", 0}}),
       {{30, 50, true}, {50, 50, false}, {70, 50, true}, {110, 50, false}}},
      {"[o 10, d 40, g 20]", line({{"o", 10}, {"d", 40}, {"g", 20}}), {{5, 50, true}, {35, 50, false}, {55, 50, true}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrong(Frame(c.doc), c.at), "") << c.what;
}

TEST_F(RlottieFault, DashOffsetTakenFromTheLastPair) {
  // Dash 10, gap 10, dash 30, gap 10 (a period of 60) started 45 in: the line begins 5 before the end of the
  // 30 dash, then gap to 15, dash to 25, gap to 35, dash to 65. Taken modulo the last pair's 40, the offset was 5.
  const std::string path =
      R"({"ty":"sh","ks":{"a":0,"k":{"i":[[0,0],[0,0]],"o":[[0,0],[0,0]],"v":[[0,50],[400,50]],"c":false}}})";
  std::string dashes;
  for (const auto& [name, value] : std::vector<std::pair<const char*, int>>{
           {"d", 10}, {"g", 10}, {"d", 30}, {"g", 10}, {"o", 45}}) {
    dashes += std::string(dashes.empty() ? "" : ",") + R"({"n":")" + name + R"(","v":{"a":0,"k":)" +
              std::to_string(value) + "}}";
  }
  const std::string stroke = R"({"ty":"st","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":10},)"
                             R"("lc":1,"lj":1,"ml":4,"d":[)" + dashes + "]}";
  EXPECT_EQ(Wrong(Frame(Doc(400, 100, ShapeLayer(Transform("[0,0]"), path + "," + stroke))),
                  {{2, 50, true}, {10, 50, false}, {20, 50, true}, {30, 50, false}, {40, 50, true}, {50, 50, true},
                   {60, 50, true}, {70, 50, false}}),
            "");
}

TEST_F(RlottieFault, TimeRemapIgnoredOrClamped) {
  // The precomposition "c" moves a 100-pixel bar's left edge to x = its own frame, over 100 frames; the main
  // composition lasts 20 frames. "tm" gives the precomposition's time in seconds at 10 frames a second.
  const std::string bar = ShapeLayer(R"({"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"o":{"a":0,"k":100},"p":)" +
                                         Linear("[0,0]", "[100,0]", 100) + "}",
                                     Rect(50, 50, 100, 100) + "," + kRedFill);
  const std::string assets = R"(,"assets":[{"id":"c","layers":[)" + bar + "]}]";
  auto remapped = [&](const std::string& tm, const char* stretch = "1") {
    return Doc(300, 100,
               R"({"ddd":0,"ind":1,"ty":0,"refId":"c","w":300,"h":100,"ip":0,"op":20,"st":0,"sr":)" +
                   std::string(stretch) + R"(,"ks":)" + Transform("[0,0]") + R"(,"tm":)" + tm + "}",
               20, assets);
  };
  struct Case {
    const char* what;
    std::string doc;
    int frame, edge;
  } cases[] = {
      {"0 to 1.9 s over frames 0 to 19, at 7", remapped(Linear("[0]", "[1.9]", 19)), 7, 7},
      {"0 to 1.9 s over frames 0 to 19, at 13", remapped(Linear("[0]", "[1.9]", 19)), 13, 13},
      {"constant 5 s, at 0", remapped(R"({"a":0,"k":5})"), 0, 50},
      {"constant 5 s, at 10", remapped(R"({"a":0,"k":5})"), 10, 50},
      {"constant 5 s on a layer stretched twice", remapped(R"({"a":0,"k":5})", "2"), 4, 50},
      {"0 to 8 s over frames 0 to 10, past the main composition's end", remapped(Linear("[0]", "[8]", 10)), 5, 40},
  };
  for (const Case& c : cases) {
    const Picture b = Frame(c.doc, c.frame);
    int edge = 0;  // the first column of row 50 more than half covered
    while (edge < b.width && (b.At(edge, 50) >> 24) < 128) ++edge;
    EXPECT_EQ(edge, c.edge) << c.what;
  }
}

TEST_F(RlottieFault, TruncatedTimeInsideLayers) {
  // The precomposition "c" moves a 100-pixel bar's left edge 10 pixels a frame, from x 0 at its frame 0. Shown by a
  // layer that starts at frame 0.5 or runs at 0.8 times its speed ("sr" 0.8: frame n shows n / 0.8), the main
  // composition's frame 3 shows the precomposition's frame 2.5 (edge 25) or 3.75 (edge 37.5).
  const std::string bar = ShapeLayer(R"({"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"o":{"a":0,"k":100},"p":)" +
                                         Linear("[0,0]", "[1000,0]", 100) + "}",
                                     Rect(50, 50, 100, 100) + "," + kRedFill);
  const std::string assets = R"(,"assets":[{"id":"c","layers":[)" + bar + "]}]";
  auto shown = [&](const char* start, const char* stretch) {
    return Doc(300, 100,
               R"({"ddd":0,"ind":1,"ty":0,"refId":"c","w":300,"h":100,"ip":0,"op":20,"st":)" + std::string(start) +
                   R"(,"sr":)" + stretch + R"(,"ks":)" + Transform("[0,0]") + "}",
               20, assets);
  };
  struct Case {
    const char* what;
    std::string doc;
    int edge;  // the first column of row 50 more than half covered
  } cases[] = {
      {"started at frame 0.5", shown("0.5", "1"), 25},
      {"started at frame -0.5", shown("-0.5", "1"), 35},
      {"stretched by 0.8", shown("0", "0.8"), 38},
  };
  for (const Case& c : cases) {
    const Picture b = Frame(c.doc, 3);
    int edge = 0;
    while (edge < b.width && (b.At(edge, 50) >> 24) < 128) ++edge;
    EXPECT_EQ(edge, c.edge) << c.what;
  }
}

TEST_F(RlottieFault, VisibleRepeaterCopiesCutShort) {
  // 2.5 copies of a 10 x 10 square at (15,50), each 20 to the right of the one before, fading from 100 % to 50 %:
  // three squares, at opacities 100 %, 75 % and 50 %.
  const std::string repeater =
      R"({"ty":"rp","c":{"a":0,"k":2.5},"o":{"a":0,"k":0},"m":1,"tr":{"ty":"tr","p":{"a":0,"k":[20,0]},)"
      R"("a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"so":{"a":0,"k":100},"eo":{"a":0,"k":50}}})";
  const Picture b =
      Frame(Doc(100, 100, ShapeLayer(Transform("[0,0]"), Rect(15, 50, 10, 10) + "," + kRedFill + "," + repeater)));
  EXPECT_NEAR(Channel(b.At(15, 50), 24), 255, 2);
  EXPECT_NEAR(Channel(b.At(35, 50), 24), 191, 3);
  EXPECT_NEAR(Channel(b.At(55, 50), 24), 128, 3);
  EXPECT_EQ(Channel(b.At(75, 50), 24), 0);
}

TEST_F(RlottieFault, XEasingUsedForYToo) {
  // A 100 x 100 square from the origin, its layer scaled from 0 to 100 % over frames 0 to 10, x linearly and y
  // with handles (1, 0) and (1, 0): at frame 8, 80 % across and 7 % down, a strip along the top.
  const std::string scale =
      R"(,"s":{"a":1,"k":[{"t":0,"s":[0,0],"e":[100,100],"o":{"x":[0,1],"y":[0,0]},"i":{"x":[1,1],"y":[1,0]}},)"
      R"({"t":10,"s":[100,100]}]})";
  std::string ks = Transform("[0,0]");
  ks.replace(ks.find(R"("s":{"a":0,"k":[100,100]})"), std::string(R"("s":{"a":0,"k":[100,100]})").size(),
             scale.substr(1));
  const Picture b = Frame(Doc(100, 100, ShapeLayer(ks, Rect(50, 50, 100, 100) + "," + kRedFill)), 8);
  EXPECT_EQ(Wrong(b, {{25, 2, true}, {75, 2, true}, {85, 2, false}, {25, 10, false}, {25, 50, false}}), "");
}

TEST_F(RlottieFault, LengthsApproximatedUpTo7Percent) {
  // A circle of radius 70 from 12 o'clock clockwise, dashed 20 on, 20 off: dashes over arc lengths 0 to 20, 40 to
  // 60, ... 400 to 420, then a gap to the end at 439.8.
  const std::string circle =
      R"({"ty":"el","d":1,"s":{"a":0,"k":[140,140]},"p":{"a":0,"k":[0,0]}},)"
      R"({"ty":"st","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":8},"lc":1,"lj":1,"ml":4,)"
      R"("d":[{"n":"d","nm":"dash","v":{"a":0,"k":20}},{"n":"o","nm":"offset","v":{"a":0,"k":0}}]})";
  auto along = [](double arc, bool covered) {
    return Point{int(std::floor(100 + 70 * std::sin(arc / 70))), int(std::floor(100 - 70 * std::cos(arc / 70))),
                 covered};
  };
  EXPECT_EQ(Wrong(Frame(Doc(200, 200, ShapeLayer(Transform("[100,100]"), circle))),
                  {along(10, true), along(30, false), along(210, true), along(230, false), along(410, true),
                   along(430, false)}),
            "");

  // A radial gradient from red at (100,100) to black at radius 80, its end point 22.5 degrees below the x axis
  // (where the approximate length was 6.7 % long).
  const double end = 22.5 * 3.14159265358979 / 180;
  char gradient[400];
  std::snprintf(gradient, sizeof gradient,
                R"({"ty":"gf","o":{"a":0,"k":100},"r":1,"s":{"a":0,"k":[100,100]},"e":{"a":0,"k":[%.4f,%.4f]},)"
                R"("t":2,"h":{"a":0,"k":0},"a":{"a":0,"k":0},"g":{"p":2,"k":{"a":0,"k":[0,1,0,0,1,0,0,0]}}})",
                100 + 80 * std::cos(end), 100 + 80 * std::sin(end));
  const Picture b = Frame(Doc(200, 200, ShapeLayer(Transform("[0,0]"), Rect(100, 100, 200, 200) + "," + gradient)));
  for (int d : {40, 60, 70}) {
    // rlottie's colour table runs about 3 levels behind the exact value.
    EXPECT_NEAR(Channel(b.At(100 + d, 100), 16), 255 * (1 - std::hypot(d + 0.5, 0.5) / 80), 5) << d;
  }
}

// Layers covering (cx, cy, w, h) in one colour; `head` adds members before "ind".
std::string Solid(int ind, double cx, double cy, double w, double h, const char* rgba, const std::string& head) {
  return ShapeLayer(Transform("[0,0]"), Rect(cx, cy, w, h) + "," + Fill(rgba), R"("ddd":0,)" + head, ind);
}

// Whether each pixel is within 5 of the colour given in each channel.
std::string WrongColours(const Picture& b, const std::vector<std::array<std::uint32_t, 3>>& want) {
  std::string wrong;
  for (const auto& [x, y, colour] : want) {
    bool near = true;
    for (int shift : {0, 8, 16, 24}) near = near && std::abs(Channel(b.At(x, y), shift) - Channel(colour, shift)) <= 5;
    if (!near) {
      char text[64];
      std::snprintf(text, sizeof text, "(%u,%u) %08x; ", x, y, b.At(x, y));
      wrong += text;
    }
  }
  return wrong;
}

constexpr std::uint32_t kRedPixel = 0xFFFF0000, kBluePixel = 0xFF0000FF;

TEST_F(RlottieFault, MattedLayerOfOneShapeNotDrawn) {
  // A red layer over the top half, matted by the layer above it, which covers the left half: red top left only.
  const std::string matte = Solid(1, 50, 50, 100, 100, "[1,1,1,1]", R"("td":1,)");
  for (const char* type : {"1", "3"}) {  // alpha and luma mattes: the matte is opaque white
    const std::string red = Solid(2, 100, 25, 200, 50, "[1,0,0,1]", std::string(R"("tt":)") + type + ",");
    EXPECT_EQ(WrongColours(Frame(Doc(200, 100, matte + "," + red)),
                           {{50, 25, kRedPixel}, {150, 25, 0}, {50, 75, 0}, {150, 75, 0}}),
              "")
        << "tt " << type;
  }
}

TEST_F(RlottieFault, MatteNamedByTpIgnored) {
  // The matte layer 1 ("td" 1) covers the left half and is drawn only as a matte.
  const std::string matte = Solid(1, 50, 50, 100, 100, "[1,1,1,1]", R"("td":1,)");
  struct Case {
    const char* what;
    std::string layers;
    std::vector<std::array<std::uint32_t, 3>> want;
  } cases[] = {
      {"a blue layer between the matte and the red layer it mattes",
       matte + "," + Solid(2, 100, 75, 200, 50, "[0,0,1,1]", "") + "," +
           Solid(3, 100, 50, 200, 100, "[1,0,0,1]", R"("tt":1,"tp":1,)"),
       {{50, 25, kRedPixel}, {150, 25, 0}, {50, 75, kBluePixel}, {150, 75, kBluePixel}}},
      {"one matte for two layers",
       matte + "," + Solid(2, 100, 75, 200, 50, "[0,0,1,1]", R"("tt":1,"tp":1,)") + "," +
           Solid(3, 100, 25, 200, 50, "[1,0,0,1]", R"("tt":1,"tp":1,)"),
       {{50, 25, kRedPixel}, {150, 25, 0}, {50, 75, kBluePixel}, {150, 75, 0}}},
      {"without tp, the layer above",
       matte + "," + Solid(2, 100, 50, 200, 100, "[1,0,0,1]", R"("tt":1,)"),
       {{50, 25, kRedPixel}, {150, 25, 0}, {50, 75, kRedPixel}, {150, 75, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrongColours(Frame(Doc(200, 100, c.layers)), c.want), "") << c.what;
}

// A track matte works on the box around the matted layer's shapes only, and not on its two frame-sized buffers
// whole: a red layer of two squares, moving from the left half to the right between frames 0 and 9, under a matte
// over the top half, over opaque blue. Both frames come from one player, the second over the buffers of the first.
// rlottie copies the layer of more than one shape back over the whole frame at a coverage of 254, which takes one
// level from every channel under it that is not 0: outside the box the blue is exactly that, as before.
TEST_F(RlottieFault, MattesClearedAndCopiedWhole) {
  const std::string matte = Solid(1, 20, 5, 40, 10, "[1,1,1,1]", R"("td":1,)");
  const std::string moving = R"({"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"o":{"a":0,"k":100},"p":)" +
                             Linear("[0,0]", "[20,0]", 9) + "}";
  const std::string blue = Solid(3, 20, 10, 40, 20, "[0,0,1,1]", "");
  for (const char* type : {"1", "3"}) {  // alpha and luma mattes: the matte is opaque white
    const std::string squares = ShapeLayer(moving,
                                           Rect(5, 10, 10, 10) + "," + kRedFill + "," + kGroupTransform +
                                               R"(]},{"ty":"gr","it":[)" + Rect(15, 10, 10, 10) + "," + kRedFill,
                                           std::string(R"("ddd":0,"tt":)") + type + ",", 2);
    if (player.handle) VPW_Destroy(&player);
    TempMovie movie(Doc(40, 20, matte + "," + squares + "," + blue), "matte", ".json");
    Picture* b = nullptr;
    Open(movie.Path(), &b);
    ASSERT_NE(b, nullptr);
    for (const int frame : {0, 9}) {
      std::fill(b->pixels.begin(), b->pixels.end(), 0u);  // as the module clears it for each frame
      ASSERT_EQ(VPW_GotoFrame(&player, frame), 0);
      ASSERT_EQ(Draw(*b), 0);
      const int left = frame == 0 ? 0 : 20;  // the squares' box: columns [left, left + 20), rows [5, 15)
      std::vector<std::array<std::uint32_t, 3>> want;
      std::string outside;
      for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
          const bool box = x >= left && x < left + 20 && y >= 5 && y < 15;
          want.push_back({std::uint32_t(x), std::uint32_t(y), box && y < 10 ? kRedPixel : kBluePixel});
          if (!box && b->At(x, y) != 0xFE0000FE) outside += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
        }
      }
      EXPECT_EQ(WrongColours(*b, want), "") << "tt " << type << ", frame " << frame;
      EXPECT_EQ(outside, "") << "tt " << type << ", frame " << frame << ": not the blue of a whole copy back";
    }
  }
}

// Bitmaps composited onto bitmaps four pixels at a time, with the rest of a row one by one: a track matte of
// three-quarter alpha over a band (destination-in; inverted, destination-out) of a half-transparent red layer, drawn
// over opaque blue, and a precomposition at half opacity (source-over at a constant alpha), in pictures 1 to 9 and
// 23 pixels wide, so that rows and the matte's band end at every place in a group of four. Every pixel is checked.
TEST_F(RlottieFault, BitmapCompositesOnePixelAtATime) {
  // A layer covering (cx, 2.5, w, 5) in `rgb` at `opacity` per cent.
  const auto band = [](int ind, double cx, double w, const char* rgb, int opacity, const std::string& head) {
    const std::string fill = std::string(R"({"ty":"fl","c":{"a":0,"k":)") + rgb + R"(},"o":{"a":0,"k":)" +
                             std::to_string(opacity) + R"(},"r":1})";
    return ShapeLayer(Transform("[0,0]"), Rect(cx, 2.5, w, 5) + "," + fill, R"("ddd":0,)" + head, ind);
  };
  for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 23}) {
    const int bandLeft = w / 3, bandWidth = std::max(1, w / 2);  // columns [bandLeft, bandLeft + bandWidth)
    const std::string blue = band(9, w / 2.0, w, "[0,0,1,1]", 100, "");
    const std::string matte = band(1, bandLeft + bandWidth / 2.0, bandWidth, "[1,1,1,1]", 75, R"("td":1,)");
    // two layers (drawn into a bitmap of their own), the second under the first at column 0 only
    const std::string pair = band(1, w / 2.0, w, "[1,0,0,1]", 50, "") + "," + band(2, 0.5, 1, "[1,0,0,1]", 50, "");
    const std::string assets = R"(,"assets":[{"id":"pair","layers":[)" + pair + "]}]";
    const std::string precomposition =
        R"({"ddd":0,"ind":1,"ty":0,"refId":"pair","w":)" + std::to_string(w) + R"(,"h":5,"ip":0,"op":1000,"st":0,)"
        R"("sr":1,"ks":{"a":{"a":0,"k":[0,0]},"p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"o":{"a":0,"k":50}}})";
    struct Case {
      const char* what;
      std::string doc;
      double inBand, outside;  // the red's share of each pixel in the band and beside it
    } cases[] = {
        {"alpha matte", Doc(w, 5, matte + "," + band(2, w / 2.0, w, "[1,0,0,1]", 50, R"("tt":1,)") + "," + blue),
         0.375, 0},
        {"inverted alpha matte",
         Doc(w, 5, matte + "," + band(2, w / 2.0, w, "[1,0,0,1]", 50, R"("tt":2,)") + "," + blue), 0.125, 0.5},
        {"precomposition at half opacity",
         Doc(w, 5, precomposition + "," + blue, 10, assets), 0.25, 0.25},
    };
    for (const Case& c : cases) {
      const Picture b = Frame(c.doc);
      std::vector<std::array<std::uint32_t, 3>> want;
      for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < w; ++x) {
          double red = x >= bandLeft && x < bandLeft + bandWidth ? c.inBand : c.outside;
          // In column 0 the precomposition's second layer is under its first: half of 0.75.
          if (c.inBand == c.outside && x == 0) red = 0.375;
          const auto level = [](double v) { return std::uint32_t(v * 255 + 0.5); };
          want.push_back({std::uint32_t(x), std::uint32_t(y), 0xFF000000 | level(red) << 16 | level(1 - red)});
        }
      }
      EXPECT_EQ(WrongColours(b, want), "") << c.what << ", " << w << " pixels wide";
    }
  }
}

// The stroker's trigonometry, taken by sign masks: a circle of radius 60 stroked 10 wide is a ring from 55 to 65,
// whole all the way round (every angle a cubic's offset turns through).
TEST_F(RlottieFault, TrigonometryBranchesAtEveryStep) {
  const std::string ellipse = R"({"ty":"el","d":1,"s":{"a":0,"k":[120,120]},"p":{"a":0,"k":[100,100]}})";
  const std::string stroke =
      R"({"ty":"st","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":10},"lc":2,"lj":2})";
  const Picture b = Frame(Doc(200, 200, ShapeLayer(Transform("[0,0]"), ellipse + "," + stroke)));
  std::vector<Point> points;
  for (int degrees = 0; degrees < 360; degrees += 5) {
    const double a = degrees * 3.14159265358979 / 180;
    for (const auto& [r, covered] : {std::pair{60.0, true}, {53.0, false}, {67.0, false}}) {
      points.push_back({int(std::floor(100 + r * std::cos(a))), int(std::floor(100 + r * std::sin(a))), covered});
    }
  }
  EXPECT_EQ(Wrong(b, points), "");
}

// A red beyond 1 (an exporter's 1.08, or an easing's overshoot) is red: it wrapped to 19, near black.
TEST_F(RlottieFault, ColourBeyondOneWraps) {
  const std::string layer = ShapeLayer(Transform("[0,0]"), Rect(100, 50, 40, 40) + "," + Fill("[1.08,0,-0.2,1]"));
  EXPECT_EQ(WrongColours(Frame(Doc(200, 100, layer)), {{100, 50, kRedPixel}, {10, 10, 0}}), "");
}

// A precomposition of two layers at 150 % is opaque: its alpha, a byte of 382, wrapped to 124, half transparent.
TEST_F(RlottieFault, PrecompositionOpacityBeyondOneWraps) {
  const std::string layers = ShapeLayer(Transform("[0,0]"), Rect(100, 50, 40, 40) + "," + kRedFill) + "," +
                             ShapeLayer(Transform("[0,0]"), Rect(20, 20, 10, 10) + "," + kRedFill, R"("ddd":0,)", 2);
  const std::string assets = R"(,"assets":[{"id":"pair","layers":[)" + layers + "]}]";
  const std::string precomposition =
      R"({"ddd":0,"ind":1,"ty":0,"refId":"pair","w":200,"h":100,"ip":0,"op":1000,"st":0,"sr":1,)"
      R"("ks":{"a":{"a":0,"k":[0,0]},"p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"o":{"a":0,"k":150}}})";
  EXPECT_EQ(WrongColours(Frame(Doc(200, 100, precomposition, 10, assets)), {{100, 50, kRedPixel}, {150, 80, 0}}), "");
}

// A path of `points` corners round a circle of radius 150 about (200, 200), stroked 6 wide in blue and filled red.
std::string StrokedPolygon(int points) {
  std::string corners, tangents;
  char corner[64];
  for (int i = 0; i < points; ++i) {
    const double a = 2 * 3.14159265358979 * i / points;
    std::snprintf(corner, sizeof corner, "%s[%.3f,%.3f]", i ? "," : "", 200 + 150 * std::cos(a),
                  200 + 150 * std::sin(a));
    corners += corner;
    tangents += i ? ",[0,0]" : "[0,0]";
  }
  const std::string path = R"({"ty":"sh","ks":{"a":0,"k":{"c":true,"v":[)" + corners + R"(],"i":[)" + tangents +
                           R"(],"o":[)" + tangents + "]}}}";
  const std::string stroke =
      R"({"ty":"st","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":6},"lc":2,"lj":2})";
  return Doc(400, 400, ShapeLayer(Transform("[0,0]"), path + "," + stroke + "," + kRedFill));
}

// A failed allocation on one of rlottie's rasterising threads (the stroke's outline of a 3000-corner path, 190 KB)
// is the frame's failure, reported where it is drawn: it ended the process. The movie is not drawn again; another
// is, and it draws as it does on the drawing thread.
TEST_F(RlottieFault, RasterPoolFailuresEndTheHost) {
#if defined(_WIN32)
  GTEST_SKIP() << "this program's operator new does not reach rlottie inside the engine's DLL";
#endif
  const std::string doc = StrokedPolygon(3000);
  engine_test::RasterThreads two("2");
  {
    TempMovie movie(doc, "polygon", ".json");
    Picture* b = nullptr;
    Open(movie.Path(), &b);
    ASSERT_TRUE(b);
    failing_allocation::FailAllocationElsewhereOfAtLeast(64 << 10);
    EXPECT_EQ(Draw(*b), vexel::control::kCannotDraw);
    failing_allocation::FailAllocationElsewhereOfAtLeast(0);
    EXPECT_NE(vexel::control::LastError().find("does not fit in memory"), std::string::npos)
        << vexel::control::LastError();
    EXPECT_EQ(Draw(*b), vexel::control::kCannotDraw);
    VPW_Destroy(&player);
    player.handle = nullptr;
  }
  const Picture pooled = Frame(doc);
  VPW_Destroy(&player);
  player.handle = nullptr;
  engine_test::RasterThreads::Restart("0");
  const Picture alone = Frame(doc);
  EXPECT_TRUE(pooled.pixels == alone.pixels);
  EXPECT_EQ(WrongColours(alone, {{200, 200, kRedPixel}, {350, 200, kBluePixel}, {20, 20, 0}}), "");
  VPW_Destroy(&player);
  player.handle = nullptr;
}

// The document the fuzzer found a fault with (tests/corpus/), drawn as the fuzzer draws it: the first, a middle and
// the last frame. Each fault is undefined behaviour that the asan preset's UBSan stops on.
void DrawAsTheFuzzerDid(RlottieFault& test, const char* name) {
  std::FILE* f = std::fopen((std::string(VXM_BAD_MOVIES) + "/../" + name).c_str(), "rb");
  ASSERT_NE(f, nullptr) << name;
  std::string doc;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) doc.append(chunk, n);
  std::fclose(f);
  for (int frame : {0, 1, 30, 59, 60, 119}) test.Draws(doc, frame);
}

// A gradient stroke trimmed to nothing: an opacity a little over 1 made an alpha of 257, shifted into the sign.
TEST_F(RlottieFault, OpacityBeyondOneOverflows) { DrawAsTheFuzzerDid(*this, "lottie-opacity-beyond-one.json"); }

}  // namespace
