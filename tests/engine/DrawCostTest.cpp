// The VXM loader's bound of a frame's drawing work (DrawCost.h), shape by
// shape: 4000 a shape, and for each outline (a stroke is a second one) 3 a
// covered pixel, 50 an edge and 500 an edge's row, worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DrawCost.h"
#include "Movie.h"

namespace {

using vexel::PathCommand;
using vexel::Shape;

constexpr double kPi = 3.14159265358979323846;

Shape Placed(Shape shape, double reach, std::vector<double> scales) {
  shape.reach = reach;
  for (std::size_t i = 0; i < scales.size(); ++i) {
    vexel::Keyframe k;
    k.frame = std::int32_t(i * 10);
    k.scale = scales[i];
    shape.keyframes.push_back(k);
  }
  return shape;
}

Shape Rect(double width, double height) {
  Shape s;
  s.kind = Shape::Kind::kRect;
  s.width = width;
  s.height = height;
  return s;
}

Shape Ellipse(double rx, double ry) {
  Shape s;
  s.kind = Shape::Kind::kEllipse;
  s.rx = rx;
  s.ry = ry;
  return s;
}

PathCommand Command(char op, std::vector<double> p = {}) {
  PathCommand c;
  c.op = op;
  for (std::size_t i = 0; i < p.size(); ++i) c.p[i] = p[i];
  return c;
}

TEST(DrawCost, EachShapeCostsItsAreaEdgesAndRows) {
  Shape stroked = Rect(10, 20);
  stroked.hasStroke = true;
  stroked.strokeWidth = 5;
  // Two subpaths: from (2, 1) a line of 50, a curve whose control polygon
  // is 0 + 30 + 40 long, the close back of 60; then from (10, 20) a line of
  // 15 and the fill's close of 15. Each move closes the subpath before it
  // (here of length 0).
  Shape path;
  path.kind = Shape::Kind::kPath;
  path.path = {Command('M', {2, 1}),  Command('L', {32, 41}), Command('C', {32, 41, 62, 41, 62, 1}),
               Command('Z'),          Command('M', {10, 20}), Command('L', {25, 20})};
  struct Case {
    const char* name;
    std::vector<Shape> shapes;
    double cost;
  } const cases[] = {
      {"nothing", {}, 0},
      // Scale 2 at most (of 1 and -2): a box of 2 x 20 x 2 = 80; edges of
      // 10, 20, 10, 20 cross twice as many rows.
      {"a rectangle", {Placed(Rect(10, 20), 20, {1, -2})}, 4000 + 3 * 80 * 80 + 4 * 50 + 500 * 2 * (10 + 20 + 10 + 20)},
      // A stroke of 5 widens each edge by 5, and is drawn as a second outline.
      {"a stroked rectangle", {Placed(stroked, 20, {1, -2})},
       4000 + 2 * (3 * 80 * 80 + 4 * 50 + 500 * 2 * (15 + 25 + 15 + 25))},
      // A box of 200 covers no more than the stage's 100 x 100; an edge of
      // 150 crosses no more than its 100 rows.
      {"a rectangle beyond the stage", {Placed(Rect(150, 10), 100, {1})},
       4000 + 3 * 100 * 100 + 4 * 50 + 500 * (100 + 10 + 100 + 10)},
      // Two halves of pi x 30.
      {"an ellipse", {Placed(Ellipse(10, 30), 30, {1})}, 4000 + 3 * 60 * 60 + 2 * 50 + 500 * 2 * kPi * 30},
      {"an ellipse taller than the stage", {Placed(Ellipse(40, 5), 40, {1})},
       4000 + 3 * 80 * 80 + 2 * 50 + 500 * 2 * 100},
      // At half its size: a box of 40, 7 edges of 210 / 2 rows.
      {"a path", {Placed(path, 40, {0.5})}, 4000 + 3 * 40 * 40 + 7 * 50 + 500 * 210 / 2.0},
      {"two shapes", {Placed(Rect(10, 20), 20, {1, -2}), Placed(Ellipse(10, 30), 30, {1})},
       4000 + 3 * 80 * 80 + 4 * 50 + 500 * 2 * (10 + 20 + 10 + 20) + 4000 + 3 * 60 * 60 + 2 * 50 +
           500 * 2 * kPi * 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vexel::Movie movie;
    movie.width = 100;
    movie.height = 100;
    movie.shapes = c.shapes;
    EXPECT_NEAR(vexel::DrawCost(movie), c.cost, 1e-6);
  }
}

}  // namespace
