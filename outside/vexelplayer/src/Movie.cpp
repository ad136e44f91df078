#include "Movie.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "LottieMovie.h"

namespace vexel {
namespace {

using nlohmann::json;

// Thrown inside the parser; turned into a LoadResult at the top.
struct Failure {
  LoadError error;
  std::string message;
};

[[noreturn]] void Fail(LoadError error, const std::string& message) { throw Failure{error, message}; }

const json& Member(const json& object, const char* key, const char* where) {
  const auto found = object.find(key);
  if (found == object.end()) Fail(LoadError::kMalformed, std::string(where) + ": missing \"" + key + "\"");
  return *found;
}

double Number(const json& value, const char* what) {
  if (!value.is_number()) Fail(LoadError::kMalformed, std::string(what) + " must be a number");
  const double number = value.get<double>();
  if (!std::isfinite(number)) Fail(LoadError::kOutOfRange, std::string(what) + " must be finite");
  return number;
}

double NumberOr(const json& object, const char* key, double fallback, const char* what) {
  const auto found = object.find(key);
  return found == object.end() ? fallback : Number(*found, what);
}

std::int32_t Count(const json& value, const char* what, std::int64_t low, std::int64_t high) {
  if (!value.is_number_integer()) Fail(LoadError::kMalformed, std::string(what) + " must be an integer");
  const std::int64_t n = value.get<std::int64_t>();
  if (n < low || n > high) {
    Fail(LoadError::kOutOfRange, std::string(what) + " is " + std::to_string(n) + ", outside " + std::to_string(low) +
                                     " to " + std::to_string(high));
  }
  return static_cast<std::int32_t>(n);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rrggbb" or "#rrggbbaa".
Colour ParseColour(const json& value, const char* what) {
  if (!value.is_string()) Fail(LoadError::kMalformed, std::string(what) + " must be a \"#rrggbb\" string");
  const std::string text = value.get<std::string>();
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
    Fail(LoadError::kMalformed, std::string(what) + " must look like #rrggbb or #rrggbbaa");
  }
  double parts[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) Fail(LoadError::kMalformed, std::string(what) + " has a bad hex digit");
    parts[i / 2] = (hi * 16 + lo) / 255.0;
  }
  return Colour{parts[0], parts[1], parts[2], parts[3]};
}

double Alpha(const json& object, const char* key, const char* what) {
  const double a = NumberOr(object, key, 1.0, what);
  if (a < 0 || a > 1) Fail(LoadError::kOutOfRange, std::string(what) + " must lie between 0 and 1");
  return a;
}

void ParsePath(const json& commands, Shape& shape, std::size_t& budget) {
  if (!commands.is_array()) Fail(LoadError::kMalformed, "path \"commands\" must be an array");
  for (const json& command : commands) {
    if (!command.is_array() || command.empty() || !command[0].is_string()) {
      Fail(LoadError::kMalformed, "a path command must be [\"M\"|\"L\"|\"C\"|\"Z\", numbers...]");
    }
    const std::string op = command[0].get<std::string>();
    const std::size_t wanted = op == "M" || op == "L" ? 2 : op == "C" ? 6 : op == "Z" ? 0 : 99;
    if (wanted == 99) Fail(LoadError::kMalformed, "unknown path command \"" + op + "\"");
    if (command.size() != wanted + 1) Fail(LoadError::kMalformed, "path command \"" + op + "\" has the wrong count");
    if (budget == 0) Fail(LoadError::kOutOfRange, "too many path commands");
    --budget;
    PathCommand parsed;
    parsed.op = op[0];
    for (std::size_t i = 0; i < wanted; ++i) parsed.p[i] = Number(command[i + 1], "a path coordinate");
    shape.path.push_back(parsed);
  }
}

Shape ParseShape(const json& object, std::size_t& pathBudget, std::size_t& keyframeBudget) {
  if (!object.is_object()) Fail(LoadError::kMalformed, "a shape must be an object");
  Shape shape;
  const json& type = Member(object, "type", "shape");
  const std::string kind = type.is_string() ? type.get<std::string>() : "";
  if (kind == "rect") {
    shape.kind = Shape::Kind::kRect;
    shape.width = Number(Member(object, "width", "rect"), "rect width");
    shape.height = Number(Member(object, "height", "rect"), "rect height");
  } else if (kind == "ellipse") {
    shape.kind = Shape::Kind::kEllipse;
    shape.rx = Number(Member(object, "rx", "ellipse"), "ellipse rx");
    shape.ry = Number(Member(object, "ry", "ellipse"), "ellipse ry");
  } else if (kind == "path") {
    shape.kind = Shape::Kind::kPath;
    ParsePath(Member(object, "commands", "path"), shape, pathBudget);
  } else {
    Fail(LoadError::kMalformed, "unknown shape type");
  }
  shape.fill = ParseColour(Member(object, "fill", "shape"), "fill");
  shape.fill.a *= Alpha(object, "fillAlpha", "fillAlpha");
  if (const auto stroke = object.find("stroke"); stroke != object.end()) {
    if (!stroke->is_object()) Fail(LoadError::kMalformed, "stroke must be an object");
    shape.hasStroke = true;
    shape.stroke = ParseColour(Member(*stroke, "color", "stroke"), "stroke color");
    shape.stroke.a *= Alpha(*stroke, "alpha", "stroke alpha");
    shape.strokeWidth = NumberOr(*stroke, "width", 1.0, "stroke width");
    if (shape.strokeWidth < 0) Fail(LoadError::kOutOfRange, "stroke width must not be negative");
  }
  const json& keyframes = Member(object, "keyframes", "shape");
  if (!keyframes.is_array() || keyframes.empty()) Fail(LoadError::kMalformed, "keyframes must be a non-empty array");
  for (const json& k : keyframes) {
    if (!k.is_object()) Fail(LoadError::kMalformed, "a keyframe must be an object");
    if (keyframeBudget == 0) Fail(LoadError::kOutOfRange, "too many keyframes");
    --keyframeBudget;
    Keyframe key;
    key.frame = Count(Member(k, "frame", "keyframe"), "keyframe frame", 0, kMaxFrameCount);
    key.x = NumberOr(k, "x", 0, "keyframe x");
    key.y = NumberOr(k, "y", 0, "keyframe y");
    key.rotation = NumberOr(k, "rotation", 0, "keyframe rotation");
    key.scale = NumberOr(k, "scale", 1, "keyframe scale");
    key.opacity = Alpha(k, "opacity", "keyframe opacity");
    shape.keyframes.push_back(key);
  }
  std::stable_sort(shape.keyframes.begin(), shape.keyframes.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.frame < b.frame; });
  return shape;
}

}  // namespace

Keyframe Shape::At(std::int32_t frame) const {
  if (frame <= keyframes.front().frame) return keyframes.front();
  if (frame >= keyframes.back().frame) return keyframes.back();
  const auto next = std::upper_bound(keyframes.begin(), keyframes.end(), frame,
                                     [](std::int32_t f, const Keyframe& k) { return f < k.frame; });
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  const double t = double(frame - a.frame) / double(b.frame - a.frame);
  auto mix = [t](double from, double to) { return from + (to - from) * t; };
  Keyframe k;
  k.frame = frame;
  k.x = mix(a.x, b.x);
  k.y = mix(a.y, b.y);
  k.rotation = mix(a.rotation, b.rotation);
  k.scale = mix(a.scale, b.scale);
  k.opacity = mix(a.opacity, b.opacity);
  return k;
}

LoadResult ParseMovie(const std::string& text, Movie& movie) {
  try {
    if (text.size() > kMaxFileBytes) Fail(LoadError::kOutOfRange, "the movie is larger than 64 MiB");
    // The parser recurses; refuse deep nesting before it can exhaust the stack.
    const json::parser_callback_t depthLimit = [](int depth, json::parse_event_t, json&) {
      if (depth > kMaxNesting) Fail(LoadError::kMalformed, "the movie nests deeper than 32 levels");
      return true;
    };
    json root;
    try {
      root = json::parse(text, depthLimit);
    } catch (const json::exception& e) {
      Fail(LoadError::kMalformed, std::string("not JSON: ") + e.what());
    }
    if (!root.is_object()) Fail(LoadError::kMalformed, "the movie must be a JSON object");
    const json& format = Member(root, "format", "movie");
    if (!format.is_string() || format.get<std::string>() != "vxm") {
      Fail(LoadError::kMalformed, "\"format\" must be \"vxm\"");
    }
    const json& version = Member(root, "version", "movie");
    if (!version.is_number_integer() || version.get<std::int64_t>() != 1) {
      Fail(LoadError::kVersion, "unknown format version " + version.dump() + " (this engine reads version 1)");
    }
    movie = Movie();
    movie.width = Count(Member(root, "width", "movie"), "width", 1, kMaxStageSize);
    movie.height = Count(Member(root, "height", "movie"), "height", 1, kMaxStageSize);
    movie.frameRate = Number(Member(root, "frameRate", "movie"), "frameRate");
    if (movie.frameRate < 0 || movie.frameRate > kMaxFrameRate) {
      Fail(LoadError::kOutOfRange, "frameRate must lie between 0 and 1000");
    }
    movie.frameCount = Count(Member(root, "frameCount", "movie"), "frameCount", 0, kMaxFrameCount);
    if (const auto bg = root.find("background"); bg != root.end()) movie.background = ParseColour(*bg, "background");
    const auto shapes = root.find("shapes");
    if (shapes != root.end()) {
      if (!shapes->is_array()) Fail(LoadError::kMalformed, "\"shapes\" must be an array");
      if (shapes->size() > kMaxShapes) Fail(LoadError::kOutOfRange, "more than 100000 shapes");
      std::size_t pathBudget = kMaxPathCommands, keyframeBudget = kMaxKeyframes;
      for (const json& shape : *shapes) movie.shapes.push_back(ParseShape(shape, pathBudget, keyframeBudget));
    }
    return {};
  } catch (const Failure& f) {
    return {f.error, f.message};
  } catch (const std::bad_alloc&) {
    return {LoadError::kOutOfRange, "the movie does not fit in memory"};
  } catch (const std::exception& e) {
    return {LoadError::kMalformed, e.what()};
  }
}

LoadResult LoadMovieFile(const std::string& path, Movie& movie) {
  // The path is UTF-8 on every platform.
  const std::filesystem::path file = std::filesystem::u8path(path);
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) return {LoadError::kUnreadable, path + " is a folder, not a movie"};
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return {LoadError::kMissing, "no movie at " + path};
    return {LoadError::kUnreadable, "cannot open " + path + ": " + std::strerror(error)};
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return {LoadError::kUnreadable, "cannot read " + path};
  if (std::size_t(size) > kMaxFileBytes) return {LoadError::kOutOfRange, path + " is larger than 64 MiB"};
  in.seekg(0);
  std::string text(std::size_t(size), '\0');
  if (!in.read(text.data(), size)) return {LoadError::kUnreadable, "cannot read " + path};
  LoadResult result;
  if (!LoadIfLottie(text, movie, result)) result = ParseMovie(text, movie);
  if (result.error != LoadError::kNone) result.message = path + ": " + result.message;
  return result;
}

}  // namespace vexel
