#include "DrawCost.h"

#include <algorithm>
#include <cmath>

namespace vexel {
namespace {

// Calibrated against cairo's scan converter (bench/engine_bench.cpp): one
// edge crossing one row costs about as much as filling this many pixels,
// and setting up a shape as much as filling this many.
constexpr double kEdgeRowCost = 4;
constexpr double kShapeCost = 2000;
// Edges a curve is flattened into, and an ellipse (four curves).
constexpr double kCurveEdges = 16;
constexpr double kEllipseEdges = 4 * kCurveEdges;

double Edges(const Shape& shape) {
  switch (shape.kind) {
    case Shape::Kind::kRect: return 4;
    case Shape::Kind::kEllipse: return kEllipseEdges;
    case Shape::Kind::kPath: break;
  }
  double edges = 0;
  for (const PathCommand& c : shape.path) edges += c.op == 'C' ? kCurveEdges : 1;
  return edges;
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
    const double area = std::min(stageArea, extent * extent);
    const double rows = std::min(double(movie.height), extent);
    const double passes = shape.hasStroke ? 2 : 1;  // a stroke is a second outline, filled
    cost += kShapeCost + passes * (area + Edges(shape) * rows * kEdgeRowCost);
  }
  return cost;
}

}  // namespace vexel
