#include "DrawCost.h"

#include <algorithm>
#include <cmath>

namespace vexel {
namespace {

// Calibrated against cairo's anti-aliasing scan converter (see
// bench/engine_bench.cpp), in units of about 0.2 ns: a covered pixel, an
// edge for each row of pixels it crosses, and each shape to set up. Rows crossed by many edges at once cost more each, so
// the edge figure holds a margin.
constexpr double kPixelCost = 3;
constexpr double kEdgeRowCost = 500;
constexpr double kEdgeCost = 50;
constexpr double kShapeCost = 4000;
constexpr double kPi = 3.14159265358979323846;

// The rows each edge of the outline can cross, summed: its length at the
// largest scale (any rotation), but no more than the stage's height. A
// stroke widens each edge by its width.
class Outline {
 public:
  Outline(double scale, double rows, double widen) : scale(scale), rows(rows), widen(widen) {}
  void Edge(double length) {
    edges += 1;
    edgeRows += std::min(rows, (length + widen) * scale);
  }
  void Line(double x0, double y0, double x1, double y1) { Edge(std::hypot(x1 - x0, y1 - y0)); }
  double Cost() const { return edges * kEdgeCost + edgeRows * kEdgeRowCost; }

 private:
  double scale, rows, widen;
  double edges = 0, edgeRows = 0;
};

void TracePath(const Shape& shape, Outline& outline) {
  double x = 0, y = 0, startX = 0, startY = 0;
  for (const PathCommand& c : shape.path) {
    switch (c.op) {
      case 'M':
        outline.Line(x, y, startX, startY);  // filling closes the subpath before it
        x = startX = c.p[0];
        y = startY = c.p[1];
        break;
      case 'L':
        outline.Line(x, y, c.p[0], c.p[1]);
        x = c.p[0], y = c.p[1];
        break;
      case 'C':
        // The curve lies inside its control polygon, so it is no longer.
        outline.Edge(std::hypot(c.p[0] - x, c.p[1] - y) + std::hypot(c.p[2] - c.p[0], c.p[3] - c.p[1]) +
                     std::hypot(c.p[4] - c.p[2], c.p[5] - c.p[3]));
        x = c.p[4], y = c.p[5];
        break;
      default:
        outline.Line(x, y, startX, startY);
        x = startX, y = startY;
        break;
    }
  }
  outline.Line(x, y, startX, startY);
}

}  // namespace

double DrawCost(const Movie& movie) {
  const double stageArea = double(movie.width) * double(movie.height);
  double cost = 0;
  for (const Shape& shape : movie.shapes) {
    double scale = 0;
    for (const Keyframe& k : shape.keyframes) scale = std::max(scale, std::fabs(k.scale));
    // Linear interpolation never leaves the keyframes' range of scales.
    const double extent = 2 * shape.reach * scale;
    const double widen = shape.hasStroke ? shape.strokeWidth : 0;
    Outline outline(scale, movie.height, widen);
    switch (shape.kind) {
      case Shape::Kind::kRect:
        for (int side = 0; side < 4; ++side) outline.Edge(side % 2 ? std::fabs(shape.height) : std::fabs(shape.width));
        break;
      case Shape::Kind::kEllipse:
        // Two edges, left and right, of half the perimeter each.
        outline.Edge(kPi * std::max(shape.rx, shape.ry));
        outline.Edge(kPi * std::max(shape.rx, shape.ry));
        break;
      case Shape::Kind::kPath: TracePath(shape, outline); break;
    }
    const double passes = shape.hasStroke ? 2 : 1;  // a stroke is a second outline, filled
    cost += kShapeCost + passes * (kPixelCost * std::min(stageArea, extent * extent) + outline.Cost());
  }
  return cost;
}

}  // namespace vexel
