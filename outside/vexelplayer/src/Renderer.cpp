/*
 * Draws one frame of a movie into the host's bitmap with cairo. DecodeCamera turns the host's
 * fixed-point matrix into the affine map that DrawRegion later takes from the player. DrawRegion
 * clips to the region, paints the background unless it is transparent, then draws the Lottie
 * document, if there is one, and the shapes in list order, later ones on top. Its answer is a text
 * naming what failed, empty on success.
 */
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "LottieRenderer.h"
#include "Player.h"

namespace vexel {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Beyond this many pixels from the bitmap's origin cairo's fixed-point
// coordinates (24.8) wrap around and draw in the wrong place.
constexpr double kMaxDevice = 8000000;
}

Camera DecodeCamera(const VPMatrix& m, std::int32_t quality) {
  // Higher quality shrinks the linear part and enlarges the translation by the same power of two.
  // At quality 0, 65536 decodes to 20 and a translation of 16 to 1; at quality 2 they decode to 5
  // and 4.
  const double s = double(1 << quality);
  auto linear = [s](std::int32_t v) { return double(v) / 65536.0 * 20.0 / s; };
  auto translation = [s](std::int32_t v) { return double(v) * s / 16.0; };
  Camera c;
  c.m00 = linear(m.a);
  c.m01 = linear(m.b);
  c.m10 = linear(m.c);
  c.m11 = linear(m.d);
  c.m20 = translation(m.tx);
  c.m21 = translation(m.ty);
  return c;
}

namespace {

void SetSource(cairo_t* cr, const Colour& c, double opacity) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * opacity); }

void TraceShape(cairo_t* cr, const Shape& shape) {
  switch (shape.kind) {
    case Shape::Kind::kRect:
      cairo_rectangle(cr, 0, 0, shape.width, shape.height);
      break;
    case Shape::Kind::kEllipse:
      // Scaling by 0 would put the cairo context into its error state and stop all later drawing.
      if (shape.rx <= 0 || shape.ry <= 0) return;
      cairo_save(cr);
      cairo_scale(cr, shape.rx, shape.ry);
      cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
      // The path survives the restore but the radii's scale does not, so a stroke keeps an even
      // width around the ellipse.
      cairo_restore(cr);
      break;
    case Shape::Kind::kPath:
      for (const PathCommand& c : shape.path) {
        switch (c.op) {
          case 'M': cairo_move_to(cr, c.p[0], c.p[1]); break;
          case 'L': cairo_line_to(cr, c.p[0], c.p[1]); break;
          case 'C': cairo_curve_to(cr, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]); break;
          default: cairo_close_path(cr); break;
        }
      }
      break;
  }
}

}  // namespace

std::string DrawRegion(const Player& player, std::int32_t top, std::int32_t left, std::int32_t bottom,
                       std::int32_t right) {
  // A false answer falls through to the cairo path below.
  if (player.movie.lottie && player.transparentBackground && DrawLottieDirectly(player, top, left, bottom, right)) {
    return std::string();
  }
  const VPBitmap& b = player.bitmap;
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(b.pixelData, CAIRO_FORMAT_ARGB32, b.width, b.height, b.rowBytes);
  cairo_t* cr = cairo_create(surface);
  // Frees the context before its surface on each way out, an exception included.
  struct Release {
    cairo_t* cr;
    cairo_surface_t* surface;
    ~Release() {
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      cairo_surface_destroy(surface);
    }
  } release{cr, surface};
  // A context in an error state ignores every later drawing call: check it
  // after each step, so a frame is never reported drawn with parts missing.
  auto failed = [cr](const std::string& what) {
    const cairo_status_t status = cairo_status(cr);
    return status == CAIRO_STATUS_SUCCESS ? std::string() : what + ": " + cairo_status_to_string(status);
  };
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_clip(cr);
  cairo_set_antialias(cr, player.quality > 0 ? CAIRO_ANTIALIAS_GOOD : CAIRO_ANTIALIAS_NONE);

  const Movie& movie = player.movie;
  if (!player.transparentBackground) {
    // SOURCE replaces the old pixels, so a translucent background does not build up over repeated
    // draws. OVER must be back before the shapes are blended.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetSource(cr, movie.background, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  const Camera& c = player.camera;
  const double determinant = c.m00 * c.m11 - c.m01 * c.m10;
  if (!(std::isfinite(determinant) && std::isfinite(c.m20) && std::isfinite(c.m21)) || determinant == 0) {
    return failed("the background");  // a camera that flattens the stage shows nothing of it
  }
  // The most the camera stretches any length: its largest singular value.
  const double squares = c.m00 * c.m00 + c.m01 * c.m01 + c.m10 * c.m10 + c.m11 * c.m11;
  // For a camera scaling by 2 and 3, squares is 13 and the determinant 6: the root of 169 - 144 is
  // 5, and the root of (13 + 5) / 2 is 3. The max keeps rounding from putting a negative number
  // under the root.
  const double stretch =
      std::sqrt((squares + std::sqrt(std::max(0.0, squares * squares - 4 * determinant * determinant))) / 2);
  cairo_matrix_t camera;
  cairo_matrix_init(&camera, c.m00, c.m01, c.m10, c.m11, c.m20, c.m21);
  if (movie.lottie) DrawLottie(cr, player);
  for (std::size_t index = 0; index < movie.shapes.size(); ++index) {
    const Shape& shape = movie.shapes[index];
    const Keyframe k = shape.At(player.currentFrame);
    // A zero scale would also give cairo a matrix it cannot invert.
    if (k.opacity <= 0 || k.scale == 0) continue;
    const std::string name = "shape " + std::to_string(index) + " at frame " + std::to_string(player.currentFrame);
    // The disc the shape lies in, on the bitmap: skipped where it misses the
    // region, refused where cairo could not place it.
    const double cx = k.x * c.m00 + k.y * c.m10 + c.m20, cy = k.x * c.m01 + k.y * c.m11 + c.m21;
    // Rotation is left out because turning a disc about its centre does not change it. The scale
    // may be negative, hence its absolute value.
    const double radius = shape.reach * std::fabs(k.scale) * stretch;
    if (!(std::isfinite(cx) && std::isfinite(cy) && std::isfinite(radius))) return name + ": its position is not finite";
    // Comes before the limit below, so a far-away shape that misses the region is skipped and does
    // not fail the frame.
    if (cx + radius < left || cx - radius > right || cy + radius < top || cy - radius > bottom) continue;
    if (std::max(std::fabs(cx), std::fabs(cy)) + radius > kMaxDevice) {
      return name + ": it reaches beyond the " + std::to_string(std::int64_t(kMaxDevice)) +
             " pixels the engine can draw at";
    }
    cairo_save(cr);
    // Cairo applies the latest transform first: a point is scaled, rotated, moved to its keyframe
    // position and only then seen through the camera.
    cairo_transform(cr, &camera);
    cairo_translate(cr, k.x, k.y);
    cairo_rotate(cr, std::fmod(k.rotation, 360.0) * kPi / 180.0);
    cairo_scale(cr, k.scale, k.scale);
    cairo_new_path(cr);
    TraceShape(cr, shape);
    SetSource(cr, shape.fill, k.opacity);
    if (shape.hasStroke && shape.strokeWidth > 0) {
      // Keeps the path for the stroke, which goes on top of the fill. Its width is scaled with the
      // shape and the camera.
      cairo_fill_preserve(cr);
      SetSource(cr, shape.stroke, k.opacity);
      cairo_set_line_width(cr, shape.strokeWidth);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
    cairo_restore(cr);
    if (std::string error = failed(name); !error.empty()) return error;
  }
  return failed("frame " + std::to_string(player.currentFrame));
}

}  // namespace vexel
