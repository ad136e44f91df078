#pragma once
// Runs the built vxm as a person would, and reads back what it wrote: the
// exit status, both output streams, and PNG and animated WebP files decoded.
#include <cstdint>
#include <string>
#include <vector>

namespace vxmtest {

struct Run {
  int status = -1;
  std::string out, err;
};

// vxm with `args` (no shell), from the current folder.
Run RunVxm(const std::vector<std::string>& args);

// A PNG file's pixels, as the file stores them.
struct PngImage {
  int width = 0, height = 0, channels = 0;  // channels 4: RGBA, 3: RGB
  std::vector<std::uint8_t> pixels;        // top-down, tightly packed
  const std::uint8_t* At(int x, int y) const {
    return pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels);
  }
};

// The PNG file as it is stored (no conversion); width 0 when it cannot be read.
PngImage ReadPng(const std::string& path);

struct Animation {
  int width = 0, height = 0, frames = 0;
  std::vector<int> timestamps;  // the end of each frame, in milliseconds
  bool ok = false;
};
Animation ReadWebp(const std::string& path);

// A fresh empty folder for one test.
std::string FreshFolder(const std::string& name);

}  // namespace vxmtest
