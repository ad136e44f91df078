#pragma once
// Movie texts too large to keep as files, made where a test or benchmark
// needs them: each stresses one cost of loading or drawing.
#include <random>
#include <string>

namespace testsupport {

// The members every movie needs, up to the shapes.
inline std::string MovieHeader(int width, int height, int frames = 1) {
  return R"({"format":"vxm","version":1,"width":)" + std::to_string(width) + R"(,"height":)" + std::to_string(height) +
         R"(,"frameRate":10,"frameCount":)" + std::to_string(frames) + ",";
}

inline std::string Repeated(const std::string& item, long count) {
  std::string items;
  items.reserve(std::size_t(count) * (item.size() + 1));
  for (long i = 0; i < count; ++i) items += (i ? "," : "") + item;
  return items;
}

// A loadable movie that carries `count` empty objects in a member the engine ignores.
inline std::string EmptyObjectsMovie(long count) {
  return MovieHeader(100, 100) + R"("padding":[)" + Repeated("{}", count) + R"(],"shapes":[]})";
}

// One path of `lines` random lines across a square stage of `size` pixels.
inline std::string RandomLinesMovie(long lines, int size) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(0, size);
  std::string commands = R"(["M",0,0])";
  for (long i = 0; i < lines; ++i) {
    commands += R"(,["L",)" + std::to_string(coordinate(random)) + "," + std::to_string(coordinate(random)) + "]";
  }
  return MovieHeader(size, size) + R"("shapes":[{"type":"path","fill":"#ff0000","keyframes":[{"frame":0}],"commands":[)" +
         commands + "]}]}";
}

// `count` half-transparent rects, each covering the whole square stage of `size` pixels.
inline std::string StageRectsMovie(long count, int size) {
  const std::string rect = R"({"type":"rect","width":)" + std::to_string(size) + R"(,"height":)" + std::to_string(size) +
                           R"(,"fill":"#ff000080","keyframes":[{"frame":0}]})";
  return MovieHeader(size, size) + R"("shapes":[)" + Repeated(rect, count) + "]}";
}

// `count` wide stroked ellipses, each over most of a 1000 x 1000 stage.
inline std::string StrokedEllipsesMovie(long count) {
  const std::string ellipse = R"({"type":"ellipse","rx":400,"ry":300,"fill":"#ff0000",)"
                              R"("stroke":{"color":"#00ff00","width":20},"keyframes":[{"frame":0,"x":500,"y":500}]})";
  return MovieHeader(1000, 1000) + R"("shapes":[)" + Repeated(ellipse, count) + "]}";
}

}  // namespace testsupport
