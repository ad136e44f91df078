#pragma once
// A loaded VXM movie: stage size, timing, background and shapes with their
// keyframed placement.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexel {

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;  // 0..1, straight alpha
};

struct Keyframe {
  std::int32_t frame = 0;
  double x = 0, y = 0;
  double rotation = 0;  // degrees, clockwise on screen
  double scale = 1;
  double opacity = 1;
};

struct PathCommand {
  char op = 'M';  // M, L, C or Z
  double p[6] = {};
};

struct Shape {
  enum class Kind { kRect, kEllipse, kPath } kind = Kind::kRect;
  double width = 0, height = 0;  // rect: from (0,0) to (width,height)
  double rx = 0, ry = 0;         // ellipse: centred on (0,0)
  std::vector<PathCommand> path;
  Colour fill;
  bool hasStroke = false;
  Colour stroke;
  double strokeWidth = 1;
  std::vector<Keyframe> keyframes;  // sorted by frame, at least one
  // How far the shape reaches from its own origin, stroke and joins included.
  double reach = 0;

  // The placement at `frame`, interpolated linearly between keyframes.
  Keyframe At(std::int32_t frame) const;
};

struct LottieMovie;

struct Movie {
  std::int32_t width = 0;
  std::int32_t height = 0;
  double frameRate = 0;
  std::int32_t frameCount = 0;
  Colour background;
  std::vector<Shape> shapes;
  std::shared_ptr<LottieMovie> lottie;  // a Lottie document, drawn by rlottie instead of the shapes
  std::string name;                     // a Lottie composition's "nm"; VXM movies have none
};

inline constexpr std::int32_t kMaxStageSize = 16384;
// The target bitmap is the stage's size: this bounds its memory (64 MiB) for
// VXM movies; Lottie's limit is LottieMovie.h's kMaxLottieStagePixels.
inline constexpr std::int64_t kMaxStagePixels = 4096 * 4096;
inline constexpr std::int32_t kMaxFrameCount = 10000000;
// Rates a host's time base states (0 in a VXM movie names no rate).
inline constexpr double kMinFrameRate = 0.01;
inline constexpr double kMaxFrameRate = 1000;
inline constexpr std::size_t kMaxFileBytes = 64u << 20;
inline constexpr std::size_t kMaxShapes = 100000;
inline constexpr std::size_t kMaxPathCommands = 1000000;
inline constexpr std::size_t kMaxKeyframes = 1000000;
inline constexpr int kMaxNesting = 32;
// Each JSON value costs the parser tens of bytes; this bounds its memory.
inline constexpr std::size_t kMaxJsonValues = 2000000;
// Geometry the drawing context holds exactly (cairo's fixed point reaches
// 8 388 607 pixels): lengths and positions, stroke widths and scales.
inline constexpr double kMaxCoordinate = 100000;
inline constexpr double kMaxStrokeWidth = 10000;
inline constexpr double kMinLength = 0.001;  // a radius or scale that is not 0
inline constexpr double kMaxScale = 100;
inline constexpr double kMaxRotation = 1000000;  // degrees

// A rate within 1e-5 of a value with three decimals is that value: Lottie
// exporters write rates in single precision, 23.976 as 23.9759979.
inline double NearestThousandthRate(double rate) {
  const double nearest = std::round(rate * 1000) / 1000;
  return std::fabs(rate - nearest) <= 1e-5 ? nearest : rate;
}

// Why a movie could not be loaded.
enum class LoadError : std::int32_t {
  kNone = 0,
  kMissing = 10,       // no such file
  kUnreadable = 11,    // the file exists but cannot be read
  kMalformed = 12,     // not JSON, or not a VXM movie as JSON
  kVersion = 13,       // an unknown format version
  kOutOfRange = 14,    // a size, count or rate outside what the engine accepts
};

// What the loader says of a movie it loads: a warning for what it ignores
// (a member of an unknown name or of another shape kind, a Lottie feature
// the engine does not draw), or a note for what it changed in a Lottie
// document so that it plays as exported.
struct LoadWarning {
  std::string where;  // e.g. "shape 3" or a JSON pointer, or empty for the movie itself
  std::string message;
  enum class Kind { kWarning, kNote } kind = Kind::kWarning;
  std::string pointer{};  // the JSON pointer of the value at issue, where `where` is no pointer
};

struct LoadResult {
  LoadError error = LoadError::kNone;
  std::string message;  // the whole readable text: file, place and reason
  std::string where;    // the part of the movie at fault, e.g. "shape 3, keyframe 2"
  std::string reason;   // what is wrong there
  std::int64_t line = 0, column = 0;  // the place in the text of a JSON error, else 0
  std::string pointer;                // the JSON pointer of the value at fault, where `where` is no pointer
  std::vector<LoadWarning> warnings;
};

inline constexpr std::size_t kMaxWarnings = 100;

// Parses movie text. Never throws; on failure `movie` is unspecified.
LoadResult ParseMovie(const std::string& text, Movie& movie);
// Reads and parses the file at `path`.
LoadResult LoadMovieFile(const std::string& path, Movie& movie);

}  // namespace vexel
