#pragma once
// The progress bar of a render on standard error: frames done, frames per
// second and the time left. Shown only on a terminal, and never when quiet.
#include <chrono>
#include <string>

namespace vxm {

// One line of the bar (without the carriage return).
std::string FormatProgress(int done, int total, double elapsedSeconds);

class Progress {
 public:
  Progress(int total, bool quiet);
  void Step(int done);

 private:
  int total;
  bool shown;
  std::chrono::steady_clock::time_point start;
};

}  // namespace vxm
