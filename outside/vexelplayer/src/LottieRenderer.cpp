// rlottie renders the whole stage into a surface it clears first, scaled to
// that surface. So the stage is rendered at the camera's scale into a scratch
// surface, sharp at the size it is shown, and composited over the bitmap with
// what remains of the camera: a translation, or a rotation and shear. Where
// the bitmap is clear already, is the scratch's size and nothing remains of
// the camera, the composite would copy the scratch as it is: rlottie renders
// straight into the bitmap instead.
#include "LottieRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <rlottie.h>

#include "LottieMovie.h"

namespace vexel {
namespace {

constexpr double kMaxScratchSide = 16384;
constexpr double kMaxScratchPixels = double(1 << 24);
constexpr double kSnap = 1.0 / 16;  // pixels of drift below which the remainder counts as exact

struct Scratch {
  int width = 1, height = 1;
};

// The scratch size that shows the stage at the camera's scale along each of
// its axes, kept within memory for extreme cameras (which then stretch).
Scratch ScratchFor(const Movie& movie, const Camera& c) {
  double w = movie.width * std::hypot(c.m00, c.m01);
  double h = movie.height * std::hypot(c.m10, c.m11);
  // The document's budget bounds the area too: its mattes and masks keep
  // surfaces of this size, and drawing takes time in proportion.
  // The stage's own size always fits: the budget measured it at that size.
  const double stage = double(movie.width) * double(movie.height);
  const double pixels = std::min(std::max(kMaxScratchPixels, stage), std::max(movie.lottie->maxRenderPixels, 1.0));
  const double shrink = std::min({1.0, kMaxScratchSide / std::max(w, 1.0), kMaxScratchSide / std::max(h, 1.0),
                                  std::sqrt(pixels / std::max(w * h, 1.0))});
  w *= shrink;
  h *= shrink;
  return {int(std::clamp(std::lround(w), 1L, long(kMaxScratchSide))),
          int(std::clamp(std::lround(h), 1L, long(kMaxScratchSide)))};
}

double Snapped(double value, double target, double extent, double resolution = 0) {
  return std::fabs(value - target) * extent < kSnap || std::fabs(value - target) <= resolution ? target : value;
}

// The step between two linear elements a camera record can hold at
// `quality` (DecodeCamera): the host's own camera, truncated to that step,
// lies anywhere within one step of what the record says.
double CameraStep(std::int32_t quality) { return 20.0 / 65536.0 / double(1 << quality); }

// What remains of the camera once the scratch `s` has the stage at the
// camera's scale: scratch pixels to bitmap pixels, and whether it moves them
// by whole pixels only (flipped or not), so that they are copied as they are.
struct Remainder {
  cairo_matrix_t m;
  bool exact;
};

// A scale within one step of the record's resolution of a whole one (1.49994
// for the 1.5 a host asked, at quality 2) is taken as that whole one.
Remainder RemainderFor(const Movie& movie, const Camera& c, const Scratch& s, std::int32_t quality) {
  const double kx = double(s.width) / movie.width, ky = double(s.height) / movie.height;
  const double step = CameraStep(quality);
  Remainder r;
  cairo_matrix_init(&r.m, Snapped(c.m00 / kx, std::round(c.m00 / kx), s.width, step / kx),
                    Snapped(c.m01 / kx, 0, s.width), Snapped(c.m10 / ky, 0, s.height),
                    Snapped(c.m11 / ky, std::round(c.m11 / ky), s.height, step / ky), c.m20, c.m21);
  cairo_matrix_t& m = r.m;
  r.exact = std::fabs(m.xx) == 1 && m.yx == 0 && m.xy == 0 && std::fabs(m.yy) == 1 &&
            Snapped(m.x0, std::round(m.x0), 1) == std::round(m.x0) &&
            Snapped(m.y0, std::round(m.y0), 1) == std::round(m.y0);
  if (r.exact) {
    m.x0 = std::round(m.x0);
    m.y0 = std::round(m.y0);
  }
  return r;
}

// Whether every pixel of the bitmap is transparent black, so that rlottie's
// own clearing loses nothing of it.
bool Cleared(const VPBitmap& b) {
  for (std::int32_t y = 0; y < b.height; ++y) {
    // A row is clear when its first pixel is 0 and every pixel equals the next.
    const std::uint8_t* row = b.pixelData + std::ptrdiff_t(y) * b.rowBytes;
    const std::uint32_t zero = 0;
    if (std::memcmp(row, &zero, 4) != 0 || std::memcmp(row, row + 4, std::size_t(b.width - 1) * 4) != 0) return false;
  }
  return true;
}

// rlottie is built with exceptions, so a failure inside it (memory, mostly)
// unwinds to the engine's catch in VPW_DrawScreen. What it was updating is
// then in a state nobody knows: the movie is not drawn again.
void Render(LottieMovie& lottie, std::int32_t frame, rlottie::Surface& surface) {
  if (lottie.failed) throw std::runtime_error("rlottie failed on an earlier frame of this movie; load it again");
  try {
    lottie.animation->renderSync(std::size_t(frame), surface, false);
  } catch (...) {
    lottie.failed = true;
    throw;
  }
}

}  // namespace

bool DrawLottieDirectly(const Player& player, std::int32_t top, std::int32_t left, std::int32_t bottom,
                        std::int32_t right) {
  const Movie& movie = player.movie;
  const VPBitmap& b = player.bitmap;
  const Camera& c = player.camera;
  if (top != 0 || left != 0 || bottom != b.height || right != b.width) return false;
  if (!(std::isfinite(c.m00) && std::isfinite(c.m01) && std::isfinite(c.m10) && std::isfinite(c.m11) &&
        std::isfinite(c.m20) && std::isfinite(c.m21))) {
    return false;
  }
  // Only where the scratch would be the bitmap pixel for pixel, unmoved.
  const Scratch s = ScratchFor(movie, c);
  if (s.width != b.width || s.height != b.height) return false;
  const Remainder r = RemainderFor(movie, c, s, player.quality);
  if (!r.exact || r.m.xx != 1 || r.m.yy != 1 || r.m.x0 != 0 || r.m.y0 != 0 || !Cleared(b)) return false;
  rlottie::Surface surface(reinterpret_cast<std::uint32_t*>(b.pixelData), std::size_t(b.width), std::size_t(b.height),
                           std::size_t(b.rowBytes));
  Render(*movie.lottie, player.currentFrame, surface);
  return true;
}

void DrawLottie(cairo_t* cr, const Player& player) {
  const Movie& movie = player.movie;
  LottieMovie& lottie = *movie.lottie;
  const Camera& c = player.camera;
  const Scratch s = ScratchFor(movie, c);
  lottie.scratch.resize(std::size_t(s.width) * std::size_t(s.height));
  rlottie::Surface surface(lottie.scratch.data(), std::size_t(s.width), std::size_t(s.height), std::size_t(s.width) * 4);
  Render(lottie, player.currentFrame, surface);

  // Scratch pixels to bitmap pixels: undo the scratch's scale, then the camera.
  const Remainder r = RemainderFor(movie, c, s, player.quality);
  const cairo_matrix_t& m = r.m;
  const bool exact = r.exact;
  cairo_surface_t* source = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(lottie.scratch.data()),
                                                                CAIRO_FORMAT_ARGB32, s.width, s.height, s.width * 4);
  cairo_save(cr);
  cairo_transform(cr, &m);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(source);
}

}  // namespace vexel
