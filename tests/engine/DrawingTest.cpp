// What each kind of shape and paint puts in the bitmap, checked against
// geometry worked out by hand: a pixel whose centre lies clearly inside a
// shape has its colour, one clearly outside keeps what the bitmap held.
#include <algorithm>
#include <cmath>
#include <functional>

#include "EngineHarness.h"
#include "support/TempMovie.h"

namespace {

using engine_test::Picture;
using engine_test::Engine;
using testsupport::TempMovie;

// Premultiplied 0xAARRGGBB of a colour drawn with `alpha`.
std::uint32_t Premultiplied(std::uint32_t rgb, double alpha) {
  auto part = [&](int shift) { return std::uint32_t(std::lround(((rgb >> shift) & 0xFF) * alpha)); };
  return std::uint32_t(std::lround(255 * alpha)) << 24 | part(16) << 16 | part(8) << 8 | part(0);
}

bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
  }
  return true;
}

// A movie of `shapes` on a 100 x 60 stage with a green background.
std::string MovieOf(const std::string& shapes) {
  return R"({"format":"vxm","version":1,"width":100,"height":60,"frameRate":10,"frameCount":1,
             "background":"#00ff00","shapes":[)" + shapes + "]}";
}

// Counts pixels where `inside` (> 0 inside, < 0 outside, 0 on the edge band)
// disagrees with the bitmap showing `colour` over `prior`.
int Mismatches(const Picture& b, const std::function<double(double, double)>& inside, std::uint32_t colour,
               std::uint32_t prior) {
  int wrong = 0;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const double side = inside(x + 0.5, y + 0.5);
      if (side > 0 && !Near(b.At(x, y), colour)) ++wrong;
      if (side < 0 && b.At(x, y) != prior) ++wrong;
    }
  }
  return wrong;
}

class Drawing : public Engine {
 protected:
  // Loads the movie and draws frame 0 over transparent black.
  Picture& DrawMovie(const std::string& text, bool transparent = true) {
    movie = std::make_unique<TempMovie>(text);
    Picture* b = nullptr;
    Open(movie->Path(), &b);
    if (!b) {
      static Picture none = testsupport::EngineBitmap(1, 1);
      return none;  // Open has reported why
    }
    EXPECT_EQ(VPW_SetTransparentBackground(&player, transparent), 0);
    EXPECT_EQ(VPW_GotoFrame(&player, 0), 0);
    EXPECT_EQ(Draw(*b), 0) << vexel::control::LastError();
    return *b;
  }
  std::unique_ptr<TempMovie> movie;
};

constexpr std::uint32_t kRed = 0xFFFF0000;

TEST_F(Drawing, AnEllipseIsCentredOnItsPosition) {
  const Picture& b = DrawMovie(MovieOf(R"({"type":"ellipse","rx":20,"ry":10,"fill":"#ff0000",
                                          "keyframes":[{"frame":0,"x":50,"y":30}]})"));
  // Clearly inside below 0.8 of the radii, clearly outside beyond 1.2.
  const auto ellipse = [](double x, double y) {
    const double r = std::hypot((x - 50) / 20, (y - 30) / 10);
    return r < 0.8 ? 1 : r > 1.2 ? -1 : 0;
  };
  EXPECT_EQ(Mismatches(b, ellipse, kRed, 0), 0);
}

TEST_F(Drawing, APathFillsItsOutlineWithTheNonZeroRule) {
  // A triangle, and two squares wound the same way whose overlap stays filled.
  const Picture& b = DrawMovie(MovieOf(R"({"type":"path","fill":"#ff0000","keyframes":[{"frame":0}],"commands":[
      ["M",10,10],["L",40,10],["L",10,50],["Z"],
      ["M",50,10],["L",80,10],["L",80,40],["L",50,40],["Z"],
      ["M",60,20],["L",90,20],["L",90,50],["L",60,50],["Z"]]})"));
  const auto shapes = [](double x, double y) {
    // Signed distances, positive inside; the hypotenuse is 40x + 30y = 1900.
    const double triangle = std::min({x - 10, y - 10, (1900 - 40 * x - 30 * y) / 50});
    const double square1 = std::min({x - 50, 80 - x, y - 10, 40 - y});
    const double square2 = std::min({x - 60, 90 - x, y - 20, 50 - y});
    const double nearest = std::max({triangle, square1, square2});
    return nearest > 1.5 ? 1.0 : nearest < -1.5 ? -1.0 : 0.0;
  };
  EXPECT_EQ(Mismatches(b, shapes, kRed, 0), 0);
  EXPECT_EQ(b.At(70, 30), kRed);  // the overlap of the two squares
}

TEST_F(Drawing, ACurveBulgesToThreeQuartersOfItsControlHeight) {
  // From (10, 10) to (90, 10) with controls at height 50: the curve's middle
  // lies at y = 10 + 0.75 * 40 = 40.
  const Picture& b = DrawMovie(MovieOf(R"({"type":"path","fill":"#ff0000","keyframes":[{"frame":0}],
      "commands":[["M",10,10],["C",10,50,90,50,90,10],["Z"]]})"));
  EXPECT_EQ(b.At(50, 37), kRed);
  EXPECT_EQ(b.At(50, 42), 0u);
  EXPECT_EQ(b.At(50, 12), kRed);
  EXPECT_EQ(b.At(50, 8), 0u);
}

// A curve ends where the next command starts: the outline goes on from its
// end point, it is not closed there. A square from x 10 to 50 with a bulge on
// its right whose middle reaches x = 50 + 0.75 * 40 = 80.
TEST_F(Drawing, ACurveLeadsIntoTheCommandsAfterIt) {
  const Picture& b = DrawMovie(MovieOf(R"({"type":"path","fill":"#ff0000","keyframes":[{"frame":0}],
      "commands":[["M",10,10],["L",50,10],["C",90,10,90,50,50,50],["L",10,50],["Z"]]})"));
  for (const auto& [x, y] : {std::pair{15, 45}, {30, 30}, {45, 15}, {77, 30}, {55, 47}}) {
    EXPECT_EQ(b.At(x, y), kRed) << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair{83, 30}, {5, 30}, {30, 55}, {30, 5}, {75, 12}}) {
    EXPECT_EQ(b.At(x, y), 0u) << x << "," << y;
  }
}

TEST_F(Drawing, AStrokeIsCentredOnTheOutlineOverTheFill) {
  const Picture& b = DrawMovie(MovieOf(R"({"type":"rect","width":40,"height":20,"fill":"#ff0000",
      "stroke":{"color":"#0000ff","width":4},"keyframes":[{"frame":0,"x":20,"y":20}]})"));
  // The left side runs at x = 20: the stroke covers 18 to 22.
  EXPECT_EQ(b.At(18, 30), 0xFF0000FFu);
  EXPECT_EQ(b.At(21, 30), 0xFF0000FFu);
  EXPECT_EQ(b.At(23, 30), kRed);
  EXPECT_EQ(b.At(16, 30), 0u);
  EXPECT_EQ(b.At(40, 30), kRed);
}

TEST_F(Drawing, FillAlphaStrokeAlphaAndOpacityMultiplyTheColour) {
  const Picture& b = DrawMovie(MovieOf(R"(
      {"type":"rect","width":20,"height":20,"fill":"#2040c0","fillAlpha":0.5,"keyframes":[{"frame":0,"x":0,"y":0}]},
      {"type":"rect","width":20,"height":20,"fill":"#2040c080","keyframes":[{"frame":0,"x":30,"y":0,"opacity":0.5}]},
      {"type":"rect","width":20,"height":20,"fill":"#ffffff","fillAlpha":0,
       "stroke":{"color":"#ff0000","width":10,"alpha":0.25},"keyframes":[{"frame":0,"x":65,"y":5}]})"));
  EXPECT_TRUE(Near(b.At(10, 10), Premultiplied(0x2040c0, 0.5))) << std::hex << b.At(10, 10);
  EXPECT_TRUE(Near(b.At(40, 10), Premultiplied(0x2040c0, 128 / 255.0 * 0.5))) << std::hex << b.At(40, 10);
  EXPECT_TRUE(Near(b.At(65, 15), Premultiplied(0xff0000, 0.25))) << std::hex << b.At(65, 15);
  EXPECT_EQ(b.At(75, 15), 0u);  // the fill inside the stroke is fully transparent
}

TEST_F(Drawing, TheOpaqueBackgroundModePaintsTheBackgroundUnderTheShapes) {
  const Picture& b = DrawMovie(MovieOf(R"({"type":"rect","width":10,"height":10,"fill":"#ff0000",
                                          "keyframes":[{"frame":0,"x":5,"y":5}]})"), false);
  EXPECT_EQ(b.At(50, 50), 0xFF00FF00u);
  EXPECT_EQ(b.At(10, 10), kRed);
}

TEST_F(Drawing, UpperCaseHexColoursReadAsLowerCase) {
  const Picture& b = DrawMovie(MovieOf(R"({"type":"rect","width":10,"height":10,"fill":"#FF00Ff",
                                          "keyframes":[{"frame":0}]})"));
  EXPECT_EQ(b.At(5, 5), 0xFFFF00FFu);
}

TEST_F(Drawing, ShapesThatDrawNothingLeaveTheLaterOnesDrawn) {
  const Picture& b = DrawMovie(MovieOf(R"(
      {"type":"ellipse","rx":0,"ry":10,"fill":"#0000ff","keyframes":[{"frame":0,"x":50,"y":30}]},
      {"type":"ellipse","rx":10,"ry":0,"fill":"#0000ff","keyframes":[{"frame":0,"x":50,"y":30}]},
      {"type":"rect","width":0,"height":0,"fill":"#0000ff","stroke":{"color":"#0000ff","width":0},"keyframes":[{"frame":0}]},
      {"type":"rect","width":10,"height":10,"fill":"#0000ff","keyframes":[{"frame":0,"scale":0}]},
      {"type":"rect","width":20,"height":20,"fill":"#ff0000","keyframes":[{"frame":0,"x":40,"y":20}]})"));
  EXPECT_EQ(b.At(50, 30), kRed);
}

TEST_F(Drawing, ABitmapWiderThanTheDrawingContextTakesFailsTheDraw) {
  // cairo draws into at most 32767 pixels a row; past that nothing is drawn.
  // The failure names the first shape that went undrawn, if any.
  for (const std::string shapes : {"", R"({"type":"rect","width":10,"height":10,"fill":"#ff0000","keyframes":[{"frame":0}]})"}) {
    TempMovie text(MovieOf(shapes));
    if (player.handle) VPW_Destroy(&player);
    Open(text.Path());
    Picture wide = testsupport::EngineBitmap(40000, 2);
    Attach(wide);
    EXPECT_EQ(Draw(wide), vexel::control::kCannotDraw) << shapes;
    EXPECT_NE(vexel::control::LastError().find(shapes.empty() ? "frame 0: invalid" : "shape 0 at frame 0: invalid"),
              std::string::npos)
        << vexel::control::LastError();
  }
}

TEST_F(Drawing, ARefusedCurrentFrameAnswersZero) {
  TempMovie text(MovieOf(""));
  Open(text.Path());
  ASSERT_EQ(VPW_GotoFrame(&player, 0), 0);
  vexel::control::FailCall("VPW_CurrentFrame");
  EXPECT_EQ(VPW_CurrentFrame(&player), 0);
  EXPECT_EQ(VPW_CurrentFrame(nullptr), 0);
}

}  // namespace
