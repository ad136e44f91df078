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

// How a run differs from a person's plain one.
struct RunSettings {
  std::vector<std::string> environment;  // "NAME=value" added
  long fileSizeLimit = -1;                // bytes a file may grow to (RLIMIT_FSIZE), -1 unlimited
  std::string standardOutput;             // a file for standard output instead of one of its own
};
Run RunVxm(const std::vector<std::string>& args, const RunSettings& settings);

// vxm started and left running, its streams to files; WaitVxm answers its
// wait status.
int StartVxm(const std::vector<std::string>& args);
// The same with its standard error to `errPath`.
int StartVxm(const std::vector<std::string>& args, const std::string& errPath);
int WaitVxm(int pid);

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
  std::uint32_t background = 0;  // the canvas colour it declares, alpha in the low byte
  bool ok = false;
};
Animation ReadWebp(const std::string& path);

// A fresh empty folder for one test.
std::string FreshFolder(const std::string& name);

}  // namespace vxmtest
