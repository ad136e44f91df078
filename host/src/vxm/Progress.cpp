/*
 * Redraws one terminal line as frames finish. FormatProgress builds the text from its arguments
 * alone, while Progress supplies the clock and the terminal check.
 */
#include "vxm/Progress.h"

#include <unistd.h>

#include <cstdio>

namespace vxm {

std::string FormatProgress(int done, int total, double elapsed) {
  // 45 of 120 frames after 15 s fill 45 * 30 / 120 = 11 cells and show 3.0 fps and 0:25 left. A
  // total of 0 gives a full bar.
  const int width = 30, filled = total > 0 ? int(std::int64_t(done) * width / total) : width;
  char tail[96];
  if (done > 0 && elapsed > 0) {
    const double fps = done / elapsed;
    const double left = (total - done) / fps;
    std::snprintf(tail, sizeof tail, " %d/%d  %.1f fps  %d:%02d left", done, total, fps, int(left) / 60,
                  int(left) % 60);
  } else {
    std::snprintf(tail, sizeof tail, " %d/%d", done, total);
  }
  return "[" + std::string(std::size_t(filled), '#') + std::string(std::size_t(width - filled), ' ') + "]" + tail;
}

Progress::Progress(int frames, bool quiet)
    : total(frames), shown(!quiet && isatty(STDERR_FILENO) == 1), start(std::chrono::steady_clock::now()) {}

void Progress::Step(int done) {
  if (!shown) return;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The escape sequence clears what a longer previous line left behind.
  std::fprintf(stderr, "\r%s\033[K", FormatProgress(done, total, elapsed).c_str());
  if (done == total) std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace vxm
