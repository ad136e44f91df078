#pragma once
// Movie files written for one test and removed after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace testsupport {

class TempMovie {
 public:
  explicit TempMovie(const std::string& text, const std::string& name = "movie", const std::string& extension = ".vxm") {
    // Test programs run side by side: the names carry this process's own tag.
    static const unsigned tag = std::random_device()();
    static int counter = 0;
    path = testing::TempDir() + "vxm_" + name + "_" + std::to_string(tag) + "_" + std::to_string(++counter) + extension;
    std::ofstream(path, std::ios::binary) << text;
  }
  ~TempMovie() { std::remove(path.c_str()); }
  TempMovie(const TempMovie&) = delete;
  TempMovie& operator=(const TempMovie&) = delete;
  const std::string& Path() const { return path; }

 private:
  std::string path;
};

// A movie of one opaque red square (10 x 10) that moves from x = 0 at frame 0
// to x = 20 at frame 10, at y = 5, on a `width` x `height` stage.
inline std::string MovingSquareMovie(int width = 40, int height = 30, int frames = 11, double rate = 10) {
  return R"({"format":"vxm","version":1,"width":)" + std::to_string(width) + R"(,"height":)" +
         std::to_string(height) + R"(,"frameRate":)" + std::to_string(rate) + R"(,"frameCount":)" +
         std::to_string(frames) +
         R"(,"background":"#00ff00","shapes":[{"type":"rect","width":10,"height":10,"fill":"#ff0000",
         "keyframes":[{"frame":0,"x":0,"y":5},{"frame":10,"x":20,"y":5}]}]})";
}

}  // namespace testsupport
