/*
 * Loads a movie from text or from a file, working out first whether the document is Lottie or the
 * engine's own JSON format, and computes a shape's state at a given frame. LoadMovieFile reads the
 * file and opens any container around the document; LoadDocument then hands a Lottie document to
 * LoadLottie and anything else to ParseMovie. ParseMovie works down through ParseRoot and
 * ParseShape, which share one Reader holding the current place and the warnings, and two budgets
 * that run across all shapes. A refusal travels as an exception and becomes a LoadResult in
 * ParseMovie. Shape::At relies on the keyframe order ParseShape leaves behind.
 */
#include "Movie.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include <nlohmann/json.hpp>

#include "CompactJson.h"
#include "Dialect.h"
#include "DrawCost.h"
#include "File.h"
#include "Json.h"
#include "LottieAssets.h"
#include "LottieContainer.h"
#include "LottieMovie.h"

namespace vexel {
namespace {

using nlohmann::json;

// Thrown inside the parser; turned into a LoadResult at the top.
struct Failure {
  LoadError error;
  std::string message;
};

// Call this only from code running under ParseMovie, where Failure is caught. Failure does not
// derive from std::exception, so a handler for that type lets it past.
[[noreturn]] void Fail(LoadError error, const std::string& message) { throw Failure{error, message}; }

std::string Show(double value) {
  char text[32];
  // 17 significant digits tell any two doubles apart, so a value just over a limit never prints as
  // the limit itself. The longest result, such as -1.2345678901234567e-308, takes 24 characters
  // and fits the buffer.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A value as the file writes it, for messages: short and in ASCII.
std::string Shown(const json& value) {
  // Escaping to ASCII lets the cut below fall anywhere without splitting a UTF-8 sequence, and the
  // replace handler keeps dump from throwing on invalid UTF-8 while a message is being built.
  std::string text = value.dump(-1, ' ', true, json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 36) + " ...";
  return text;
}

// Whether `typed` is likely a misspelling of `name`: the same but for case,
// or one edit away (two for longer names), a swap of neighbours counting one.
bool Misspelt(const std::string& typed, const std::string& name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  const std::size_t n = typed.size(), m = name.size();
  // The n - 1 bound stops very short names from matching everything: a typed "x" is allowed 0
  // edits, so it is not taken for "y", while "X" still matches "x" by case alone.
  const std::size_t allowed = std::min<std::size_t>(m >= 5 ? 2 : 1, n > 0 ? n - 1 : 0);
  // The difference in length is a lower bound on the distance, so hopeless pairs leave before the
  // table is built. The cap of 64 bounds that table, as `typed` comes from the file.
  if ((n > m ? n - m : m - n) > allowed || n > 64) return false;
  // Restricted edit distance over lower-cased letters.
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = lower(typed[i - 1]) == lower(name[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two neighbours swapped cost one edit here instead of two replacements: "widht" is at
      // distance 1 from "width".
      if (i > 1 && j > 1 && lower(typed[i - 1]) == lower(name[j - 2]) && lower(typed[i - 2]) == lower(name[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  // Distance 0 also covers names that differ only in case, such as "Width" for "width". The first
  // test keeps an exact match from counting as a misspelling.
  return typed != name && (d[n][m] == 0 || d[n][m] <= allowed);
}

// The parse of one movie: the part being read, for messages, and the
// warnings found so far. `pointer` is the JSON pointer of the object being
// read and `member` the member of it read last, so that a failure points
// at the value it is about.
struct Reader {
  // Wording for people, such as "shape 2, keyframe 0". Enter does not touch it, so whoever extends
  // it must also restore it.
  std::string where;
  std::string pointer, member;
  std::vector<LoadWarning> warnings;
  // Unknown members met once the list of warnings was full; ParseMovie turns the count into one
  // closing warning.
  std::size_t unlisted = 0;

  // Starts reading the object at `at`.
  void Enter(std::string at) {
    pointer = std::move(at);
    // Without this, a failure raised before any member is read would point at a member name left
    // over from the previous object.
    member.clear();
  }
  std::string Place() const { return member.empty() ? pointer : pointer + "/" + member; }

  // The member `key` of `object`, which must be there.
  const json& Get(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) {
      // A missing member has no place of its own, so the failure points at the object, or at the
      // misspelt member if the loop finds one.
      member.clear();
      for (const auto& item : object.items()) {
        if (!Misspelt(item.key(), key)) continue;
        member = PointerToken(item.key());
        Fail(LoadError::kMalformed, std::string("missing \"") + key + "\" (did you mean \"" + key + "\" where it says \"" +
                                        item.key() + "\"?)");
      }
      Fail(LoadError::kMalformed, std::string("missing \"") + key + "\"");
    }
    // Set before the caller converts the value, so that a wrong type or range found afterwards is
    // reported at this member. The same holds in Find.
    member = key;
    return *found;
  }

  // The member `key` of `object`, or null.
  const json* Find(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) return nullptr;
    member = key;
    return &*found;
  }

  double NumberOr(const json& object, const char* key, double fallback, const char* what);
  double Alpha(const json& object, const char* key, const char* what);

  // Warns of every member of `object` not named in `known`, with the known
  // name it is likely a misspelling of.
  void Unknown(const json& object, std::initializer_list<const char*> known, const std::string& kind) {
    for (const auto& item : object.items()) {
      const bool listed = std::any_of(known.begin(), known.end(), [&](const char* k) { return item.key() == k; });
      if (listed) continue;
      // Beyond the limit members are only counted, which keeps the result small for a document
      // full of foreign names.
      if (warnings.size() == kMaxWarnings) {
        ++unlisted;
        continue;
      }
      std::string message = "\"" + item.key() + "\" is not a member of " + kind + "; it is ignored";
      for (const char* k : known) {
        if (Misspelt(item.key(), k)) {
          message += " (did you mean \"" + std::string(k) + "\"?)";
          break;
        }
      }
      warnings.push_back({where, std::move(message), LoadWarning::Kind::kWarning, pointer + "/" + PointerToken(item.key())});
    }
  }
};

double Number(const json& value, const char* what) {
  if (!value.is_number()) Fail(LoadError::kMalformed, std::string(what) + " must be a number, not " + Shown(value));
  const double number = value.get<double>();
  // NaN must be stopped here: it compares false with everything, so it would pass each test in
  // Ranged.
  if (!std::isfinite(number)) Fail(LoadError::kOutOfRange, std::string(what) + " must be finite");
  return number;
}

double Reader::NumberOr(const json& object, const char* key, double fallback, const char* what) {
  const json* found = Find(object, key);
  return found == nullptr ? fallback : Number(*found, what);
}

// A number within [low, high]; `tiny` > 0 also refuses magnitudes between 0 and it.
double Ranged(double value, const char* what, double low, double high, double tiny = 0) {
  const double size = std::fabs(value);
  // Zero itself passes the `tiny` test; only nonzero magnitudes below it are refused. With the
  // default of 0 that test never fires.
  if (value < low || value > high || (size > 0 && size < tiny)) {
    Fail(LoadError::kOutOfRange, std::string(what) + " is " + Show(value) + ", outside " + Show(low) + " to " +
                                     Show(high) + (tiny > 0 ? " (or closer to 0 than " + Show(tiny) + ")" : ""));
  }
  return value;
}

double Coordinate(const json& value, const char* what) {
  return Ranged(Number(value, what), what, -kMaxCoordinate, kMaxCoordinate);
}

std::int32_t Count(const json& value, const char* what, std::int64_t low, std::int64_t high) {
  // Goes by how the number is written: 30 is accepted, 30.0 is a float to the JSON library and is
  // refused.
  if (!value.is_number_integer()) Fail(LoadError::kMalformed, std::string(what) + " must be an integer, not " + Shown(value));
  const std::int64_t n = value.get<std::int64_t>();
  if (n < low || n > high) {
    Fail(LoadError::kOutOfRange, std::string(what) + " is " + std::to_string(n) + ", outside " + std::to_string(low) +
                                     " to " + std::to_string(high));
  }
  // The cast does not check anything, so `high` must fit in 32 bits.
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
  if (!value.is_string()) Fail(LoadError::kMalformed, std::string(what) + " must be a \"#rrggbb\" string, not " + Shown(value));
  const std::string text = value.get<std::string>();
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
    Fail(LoadError::kMalformed, std::string(what) + " must look like #rrggbb or #rrggbbaa, not " + Shown(value));
  }
  double parts[4] = {0, 0, 0, 1};
  // Each step takes two digits after the '#': for "#ff8000" i is 0, 2 and 4, giving 1, 128/255 and
  // 0. Only the nine-character form reaches i = 6 and replaces the opaque alpha of 1.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) Fail(LoadError::kMalformed, std::string(what) + " " + Shown(value) + " has a bad hex digit");
    parts[i / 2] = (hi * 16 + lo) / 255.0;
  }
  return Colour{parts[0], parts[1], parts[2], parts[3]};
}

double Reader::Alpha(const json& object, const char* key, const char* what) {
  const double a = NumberOr(object, key, 1.0, what);
  if (a < 0 || a > 1) Fail(LoadError::kOutOfRange, std::string(what) + " must lie between 0 and 1");
  return a;
}

void ParsePath(Reader& reader, const json& commands, Shape& shape, std::size_t& budget) {
  if (!commands.is_array()) Fail(LoadError::kMalformed, "path \"commands\" must be an array");
  std::size_t index = 0;
  for (const json& command : commands) {
    // A path below the shape rather than a single name, so Place yields for instance
    // /shapes/0/commands/3.
    reader.member = "commands/" + std::to_string(index);
    const std::string at = "command " + std::to_string(index++) + ": ";
    if (!command.is_array() || command.empty() || !command[0].is_string()) {
      Fail(LoadError::kMalformed, at + "a path command must be [\"M\"|\"L\"|\"C\"|\"Z\", numbers...]");
    }
    const std::string op = command[0].get<std::string>();
    // The number of coordinates each command takes; 99 marks an unknown one. The array must hold
    // one element more, for the letter itself.
    const std::size_t wanted = op == "M" || op == "L" ? 2 : op == "C" ? 6 : op == "Z" ? 0 : 99;
    if (wanted == 99) Fail(LoadError::kMalformed, at + "unknown path command \"" + op + "\"");
    if (command.size() != wanted + 1) Fail(LoadError::kMalformed, at + "path command \"" + op + "\" has the wrong count");
    // The budget belongs to the whole movie, not to this path. Testing before the decrement
    // accepts exactly kMaxPathCommands commands and keeps the unsigned count from wrapping.
    if (budget == 0) Fail(LoadError::kOutOfRange, "more than " + std::to_string(kMaxPathCommands) + " path commands");
    --budget;
    PathCommand parsed;
    parsed.op = op[0];
    for (std::size_t i = 0; i < wanted; ++i) parsed.p[i] = Coordinate(command[i + 1], "a path coordinate");
    shape.path.push_back(parsed);
  }
}

// The farthest any outline point lies from the shape's origin, with the
// stroke's half width and, at the corners of rects and paths, its miter.
double Reach(const Shape& shape) {
  double reach = 0;
  switch (shape.kind) {
    case Shape::Kind::kRect: reach = std::hypot(shape.width, shape.height); break;
    case Shape::Kind::kEllipse: reach = std::max(shape.rx, shape.ry); break;
    case Shape::Kind::kPath:
      // Control points of curves are measured like end points. A Bézier curve stays within the
      // hull of its points, so this can overstate the reach but not understate it.
      for (const PathCommand& c : shape.path)
        for (int i = 0; i + 1 < 6; i += 2) reach = std::max(reach, std::hypot(c.p[i], c.p[i + 1]));
      break;
  }
  if (!shape.hasStroke) return reach;
  // A mitered corner can stick out by the half width times the miter limit, while an ellipse has
  // no corners and grows by the half width alone: radii 30 and 20 with a stroke of 10 reach 35.
  const double miter = shape.kind == Shape::Kind::kEllipse ? 1 : kStrokeMiterLimit;
  return reach + shape.strokeWidth / 2 * miter;
}

// Expects the caller to have entered the shape in `reader`, and leaves `where` and `pointer` as it
// found them on success. Both budgets are drawn down for the shapes that follow.
Shape ParseShape(Reader& reader, const json& object, std::size_t& pathBudget, std::size_t& keyframeBudget) {
  if (!object.is_object()) Fail(LoadError::kMalformed, "a shape must be an object");
  Shape shape;
  // Kept because reading the stroke and the keyframes moves the reader's pointer, which has to
  // come back here afterwards.
  const std::string at = reader.pointer;
  const json& type = reader.Get(object, "type");
  // A type that is not a string becomes "" and so ends in the unknown type refusal below, which
  // shows the value as written.
  const std::string kind = type.is_string() ? type.get<std::string>() : "";
  if (kind == "rect") {
    shape.kind = Shape::Kind::kRect;
    shape.width = Coordinate(reader.Get(object, "width"), "rect width");
    shape.height = Coordinate(reader.Get(object, "height"), "rect height");
    reader.Unknown(object, {"type", "width", "height", "fill", "fillAlpha", "stroke", "keyframes"}, "a rect");
  } else if (kind == "ellipse") {
    shape.kind = Shape::Kind::kEllipse;
    // A radius may be 0 but not negative, nor closer to 0 than kMinLength; a rect's sides are only
    // held to the coordinate range.
    shape.rx = Ranged(Number(reader.Get(object, "rx"), "ellipse rx"), "ellipse rx", 0, kMaxCoordinate, kMinLength);
    shape.ry = Ranged(Number(reader.Get(object, "ry"), "ellipse ry"), "ellipse ry", 0, kMaxCoordinate, kMinLength);
    reader.Unknown(object, {"type", "rx", "ry", "fill", "fillAlpha", "stroke", "keyframes"}, "an ellipse");
  } else if (kind == "path") {
    shape.kind = Shape::Kind::kPath;
    ParsePath(reader, reader.Get(object, "commands"), shape, pathBudget);
    reader.Unknown(object, {"type", "commands", "fill", "fillAlpha", "stroke", "keyframes"}, "a path");
  } else {
    reader.member = "type";
    Fail(LoadError::kMalformed, "unknown shape type " + Shown(type) + " (rect, ellipse or path)");
  }
  shape.fill = ParseColour(reader.Get(object, "fill"), "fill");
  // The two alphas multiply: "#00000080" with a fillAlpha of 0.5 ends at 128/255 * 0.5, about
  // 0.25.
  shape.fill.a *= reader.Alpha(object, "fillAlpha", "fillAlpha");
  if (const json* stroke = reader.Find(object, "stroke")) {
    if (!stroke->is_object()) Fail(LoadError::kMalformed, "stroke must be an object");
    reader.Enter(at + "/stroke");
    shape.hasStroke = true;
    shape.stroke = ParseColour(reader.Get(*stroke, "color"), "stroke color");
    shape.stroke.a *= reader.Alpha(*stroke, "alpha", "stroke alpha");
    shape.strokeWidth = reader.NumberOr(*stroke, "width", 1.0, "stroke width");
    Ranged(shape.strokeWidth, "stroke width", 0, kMaxStrokeWidth);
    const std::string outer = reader.where;
    // Extended only for the warnings about unknown members. A failure above names the shape in
    // `where` and leaves the stroke to the pointer.
    reader.where += ", stroke";
    reader.Unknown(*stroke, {"color", "width", "alpha"}, "a stroke");
    reader.where = outer;
    reader.Enter(at);
  }
  const json& keyframes = reader.Get(object, "keyframes");
  // Shape::At takes the first and last keyframe without looking, so an empty list must not get
  // through.
  if (!keyframes.is_array() || keyframes.empty()) Fail(LoadError::kMalformed, "keyframes must be a non-empty array");
  const std::string outer = reader.where;
  std::size_t index = 0;
  for (const json& k : keyframes) {
    reader.where = outer + ", keyframe " + std::to_string(index);
    reader.Enter(at + "/keyframes/" + std::to_string(index++));
    if (!k.is_object()) Fail(LoadError::kMalformed, "a keyframe must be an object");
    if (keyframeBudget == 0) Fail(LoadError::kOutOfRange, "more than " + std::to_string(kMaxKeyframes) + " keyframes");
    --keyframeBudget;
    Keyframe key;
    key.frame = Count(reader.Get(k, "frame"), "keyframe frame", 0, kMaxFrameCount);
    key.x = Ranged(reader.NumberOr(k, "x", 0, "keyframe x"), "keyframe x", -kMaxCoordinate, kMaxCoordinate);
    key.y = Ranged(reader.NumberOr(k, "y", 0, "keyframe y"), "keyframe y", -kMaxCoordinate, kMaxCoordinate);
    key.rotation = Ranged(reader.NumberOr(k, "rotation", 0, "keyframe rotation"), "keyframe rotation", -kMaxRotation,
                          kMaxRotation);
    key.scale = Ranged(reader.NumberOr(k, "scale", 1, "keyframe scale"), "keyframe scale", -kMaxScale, kMaxScale,
                       kMinLength);
    key.opacity = reader.Alpha(k, "opacity", "keyframe opacity");
    reader.Unknown(k, {"frame", "x", "y", "rotation", "scale", "opacity"}, "a keyframe");
    shape.keyframes.push_back(key);
  }
  reader.where = outer;
  reader.Enter(at);
  // At searches by frame and needs this order. Stability keeps keyframes of the same frame in file
  // order, which decides which of them At uses.
  std::stable_sort(shape.keyframes.begin(), shape.keyframes.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.frame < b.frame; });
  // Has to come after the geometry and the stroke are read. Keyframe scale is not part of it.
  shape.reach = Reach(shape);
  return shape;
}

void ParseRoot(Reader& reader, const json& root, Movie& movie) {
  if (!root.is_object()) Fail(LoadError::kMalformed, "the movie must be a JSON object");
  const json& format = reader.Get(root, "format");
  if (!format.is_string() || format.get<std::string>() != "vxm") {
    Fail(LoadError::kMalformed, "\"format\" must be \"vxm\", not " + Shown(format));
  }
  // Checked before the remaining members, so that a document of another version is refused for its
  // version and not for a member it lacks or writes differently.
  const json& version = reader.Get(root, "version");
  if (!version.is_number_integer() || version.get<std::int64_t>() != 1) {
    Fail(LoadError::kVersion, "unknown format version " + version.dump() + " (this engine reads version 1)");
  }
  // Refusals before this point leave the caller's movie untouched; later ones leave it partly
  // filled, so it is only meaningful when the result carries no error.
  movie = Movie();
  movie.width = Count(reader.Get(root, "width"), "width", 1, kVxmLimits.maxSide);
  movie.height = Count(reader.Get(root, "height"), "height", 1, kVxmLimits.maxSide);
  if (const std::string refused = StageAreaRefusal(movie.width, movie.height, kVxmLimits); !refused.empty()) {
    Fail(LoadError::kOutOfRange, refused);
  }
  movie.frameRate = Number(reader.Get(root, "frameRate"), "frameRate");
  const bool noRate = movie.frameRate == 0;
  // Written as a negated "within" so that anything not provably in range is refused. 0 is the one
  // value allowed outside the range.
  if (!noRate && !(movie.frameRate >= kMinFrameRate && movie.frameRate <= kMaxFrameRate)) {
    Fail(LoadError::kOutOfRange,
         "frameRate must be 0 or lie between " + LimitText(kMinFrameRate) + " and " + LimitText(kMaxFrameRate));
  }
  movie.frameCount = Count(reader.Get(root, "frameCount"), "frameCount", 0, kMaxFrameCount);
  if (const json* bg = reader.Find(root, "background")) movie.background = ParseColour(*bg, "background");
  reader.Unknown(root, {"format", "version", "width", "height", "frameRate", "frameCount", "background", "shapes"},
                 "a movie");
  const json* shapes = reader.Find(root, "shapes");
  if (shapes == nullptr) return;
  if (!shapes->is_array()) Fail(LoadError::kMalformed, "\"shapes\" must be an array");
  // Comes before the reserve below, so the file cannot ask for more room than kMaxShapes shapes
  // need.
  if (shapes->size() > kMaxShapes) Fail(LoadError::kOutOfRange, "more than " + std::to_string(kMaxShapes) + " shapes");
  // One budget of each kind for the whole movie: many modest shapes run out just as one huge shape
  // does.
  std::size_t pathBudget = kMaxPathCommands, keyframeBudget = kMaxKeyframes;
  movie.shapes.reserve(shapes->size());
  for (const json& shape : *shapes) {
    reader.where = "shape " + std::to_string(movie.shapes.size());
    reader.Enter("/shapes/" + std::to_string(movie.shapes.size()));
    movie.shapes.push_back(ParseShape(reader, shape, pathBudget, keyframeBudget));
  }
  reader.where.clear();
  // The cost concerns the movie as a whole, so a refusal must not point at the last shape read.
  reader.Enter("");
  const double cost = DrawCost(movie);
  if (cost > kMaxDrawCost) {
    Fail(LoadError::kOutOfRange, "drawing a frame would cost " + Show(std::ceil(cost)) + " units, over the limit of " +
                                     Show(kMaxDrawCost) + " (shapes too many, too large or too complex)");
  }
}

}  // namespace

// Holds the first keyframe before its frame and the last one after its frame, and mixes linearly
// in between. Needs at least one keyframe, in order of frame.
Keyframe Shape::At(std::int32_t frame) const {
  if (frame <= keyframes.front().frame) return keyframes.front();
  if (frame >= keyframes.back().frame) return keyframes.back();
  // The frame lies strictly between the first and last here, so `next` is neither the beginning
  // nor the end. It is strictly later than `frame`, which makes the divisor below at least 1.
  // Where several inner keyframes share a frame, the last of them is the one before `next`, so it
  // wins at that frame.
  const auto next = std::upper_bound(keyframes.begin(), keyframes.end(), frame,
                                     [](std::int32_t f, const Keyframe& k) { return f < k.frame; });
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  // Between keyframes at 10 and 20, frame 15 gives t = 0.5, so an x going from 0 to 100 is 50.
  const double t = double(frame - a.frame) / double(b.frame - a.frame);
  auto mix = [t](double from, double to) { return from + (to - from) * t; };
  Keyframe k;
  k.frame = frame;
  k.x = mix(a.x, b.x);
  k.y = mix(a.y, b.y);
  // Mixed as a plain number, without taking the shorter way round: halfway from 350 to 10 is 180.
  k.rotation = mix(a.rotation, b.rotation);
  k.scale = mix(a.scale, b.scale);
  k.opacity = mix(a.opacity, b.opacity);
  return k;
}

// Lets no Failure or standard exception out. Warnings are handed over only on success; a refusal
// carries its reason, and the place as a line and column for broken JSON or as a pointer for a bad
// value.
LoadResult ParseMovie(const std::string& text, Movie& movie) {
  LoadResult result;
  Reader reader;
  try {
    json root;
    const JsonFailure parsed = ParseJsonDocument(text, root, kVxmLimits.json);
    if (parsed.kind != JsonFailure::Kind::kNone) {
      // Exceeding a size limit counts as out of range; every other failure of the JSON reader
      // means a malformed document.
      result.error = parsed.kind == JsonFailure::Kind::kTooLarge ? LoadError::kOutOfRange : LoadError::kMalformed;
      result.reason = parsed.message;
      result.line = parsed.line;
      result.column = parsed.column;
    } else {
      ParseRoot(reader, root, movie);
    }
  } catch (const Failure& f) {
    result.error = f.error;
    result.reason = f.message;
    result.where = reader.where;
    result.pointer = reader.Place();
  } catch (const std::bad_alloc&) {
    // Must stand before the std::exception handler, which would otherwise take it and call the
    // movie malformed.
    result.error = LoadError::kOutOfRange;
    result.reason = "the movie does not fit in memory";
  } catch (const std::exception& e) {
    result.error = LoadError::kMalformed;
    result.reason = e.what();
    result.where = reader.where;
    result.pointer = reader.Place();
  }
  if (result.error == LoadError::kNone) {
    result.warnings = std::move(reader.warnings);
    if (reader.unlisted > 0) {
      // Comes on top of the capped list, so a result can hold one warning more than kMaxWarnings.
      result.warnings.push_back({"", std::to_string(reader.unlisted) + " more members are ignored",
                                 LoadWarning::Kind::kWarning, "", reader.unlisted});
    }
    return result;
  }
  // Reads for instance: shape 0, keyframe 2: missing "frame". A JSON failure has no `where` and
  // ends with its line and column instead.
  result.message = (result.where.empty() ? result.reason : result.where + ": " + result.reason) +
                   PlaceText(result.line, result.column);
  return result;
}

std::string PlaceText(std::int64_t line, std::int64_t column) {
  // Lines count from 1, so zero or less stands for no known place and adds nothing to a message.
  if (line <= 0) return "";
  return " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
}

namespace {

// Whether `text` holds the member name "format" (or the word spelt so in a
// string): found from each 'f', rarer in JSON than the quotes around it.
bool NamesFormat(const std::string& text) {
  // Includes the closing quote, so "formats" does not match; the opening one is tested through
  // at[-1].
  constexpr std::string_view kWord = "format\"";
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // Starting at the second character keeps at[-1] inside the text, and nothing is lost, as a match
  // needs a quote before it. Empty text skips the loop.
  for (const char* at = begin + 1; at < end;) {
    const void* f = std::memchr(at, 'f', std::size_t(end - at));
    if (!f) return false;
    at = static_cast<const char*>(f);
    if (at[-1] == '"' && std::size_t(end - at) >= kWord.size() && std::memcmp(at, kWord.data(), kWord.size()) == 0) {
      return true;
    }
    ++at;
  }
  return false;
}

// Loads a movie's document by its dialect; `file` is what it came in.
LoadResult LoadDocument(LottieContainer& file, const PictureSource& pictures, Movie& movie) {
  const bool contained = file.kind != LottieContainer::Kind::kPlain;
  // A document that names no "format" anywhere (nor spells a name with an
  // escape) is most likely Lottie: read compactly, its top-level names tell
  // the dialect as DialectOf would, and a Lottie document is checked from
  // that reading instead of being scanned first.
  CompactDocument read;
  const std::string& text = file.document;
  const bool mayNameFormat = NamesFormat(text) || text.find("\\u") != std::string::npos;
  Dialect dialect;
  if (!mayNameFormat && read.Read(text, kLottieLimits.json) == CompactRead::kRead && read.root().is_object()) {
    // With neither "format" nor "layers" the document goes to ParseMovie, which refuses it with a
    // message about the missing "format".
    dialect = read.root().contains("layers") ? Dialect::kLottie : Dialect::kVxm;
  } else {
    // Drops whatever a failed or unsuitable reading left, so the Lottie loader is not given it as
    // a reading of this document.
    read.Clear();
    dialect = DialectOf(text);
  }
  if (dialect == Dialect::kLottie) {
    // `text` refers to the string given away here, so nothing below on this path may read it.
    LoadResult result = LoadLottie(std::move(file.document), read, movie, pictures);
    // Not JSON: said of the entry or stream it came from.
    return contained && result.line > 0 ? NotLottie(file, std::move(result)) : result;
  }
  read.Clear();
  // What is inside a container is expected to be Lottie, so any outcome of this parser passes
  // through NotLottie, not just JSON failures.
  LoadResult result = ParseMovie(file.document, movie);
  return contained ? NotLottie(file, std::move(result)) : result;
}

}  // namespace

LoadResult LoadMovieText(std::string text, Movie& movie) {
  LottieContainer file;
  file.document = std::move(text);
  // Bare text has neither a path nor a container from which pictures could be taken.
  return LoadDocument(file, PictureSource::None(), movie);
}

LoadResult LoadMovieFile(const std::string& path, Movie& movie) {
  std::string text;
  LoadResult result = ReadMovieFile(path, kMaxFileBytes, text);
  // Returned as ReadMovieFile worded it; the path is put in front only of failures from opening or
  // loading.
  if (result.error != LoadError::kNone) return result;
  LottieContainer file;  // a dotLottie or .tgs file opens to the Lottie document inside it
  result = OpenLottieContainer(std::move(text), file);
  // The pictures are looked for by both the opened container and the path, so the container must
  // be open before this call.
  if (result.error == LoadError::kNone) result = LoadDocument(file, PictureSource::Of(file, path), movie);
  // Only `message` gains the path; `reason` stays bare for callers that word their own.
  if (result.error != LoadError::kNone) result.message = path + ": " + result.message;
  return result;
}

}  // namespace vexel
