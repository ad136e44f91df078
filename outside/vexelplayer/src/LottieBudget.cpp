#include "LottieBudget.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "CompactCopy.h"
#include "LottieRefusal.h"

namespace vexel {
namespace {

using json = CompactJson;

// Time in nanoseconds on one core, fitted to rlottie's rendering on the
// machine of docs/lottie.md, each with a margin.
constexpr double kLayerTime = 2000;       // a layer instance: its matrix, update and render list
constexpr double kItemTime = 800;         // a shape item instance
constexpr double kPointTime = 60;         // a path point built, merged, transformed and converted
constexpr double kDrawableTime = 1000;    // a path handed to the rasteriser
constexpr double kFillPixelTime = 0.5;    // a covered pixel, one colour
constexpr double kGradientPixelTime = 4;  // ... of a gradient (radial: the slowest)
constexpr double kImagePixelTime = 5;     // ... of a picture
constexpr double kFrameTime =
    2000000;  // a frame: handing rasterising to rlottie's threads and back (the first starts them)
constexpr double kClearPixelTime = 0.3;  // a pixel of the frame, cleared and composited by the engine
constexpr double kSurfacePixelTime =
    2.5;  // a pixel of a translucent precomposition's surface: cleared, drawn into, composited
constexpr double kMattePixelTime =
    7;                             // a pixel of a track matte's two surfaces: cleared, drawn into, combined, composited
constexpr double kCellTime = 5;    // a cell the rasteriser walks along an edge, inside its band of rows
constexpr double kPassTime = 2;    // ... outside it (a line is walked whole in each band it crosses)
constexpr double kVisitTime = 10;  // an edge looked at once for each band of rows
constexpr double kPieceTime = 20;  // a piece a curve is split into, for each band it crosses
constexpr double kRowTime = 100;   // a row of a mask's or clip's run-lengths, made and combined
constexpr double kTrimTime = 1000;  // a segment a trim path measures
// Memory in bytes.
constexpr double kTextBytes = 2;           // the document's text and its canonical copy
constexpr double kJsonValueBytes = 64;     // a value of the engine's parsed document
constexpr double kModelValueBytes = 24;    // a value in rlottie's model
constexpr double kModelLayerBytes = 1024;  // a layer in rlottie's model
constexpr double kLayerBytes = 1024;       // a layer instance's render item
constexpr double kItemBytes = 384;         // a shape item instance's
constexpr double kPointBytes = 16;         // a path point in the paths a frame builds
constexpr double kSpanBytes = 8;           // a run-length span of a rasterised path
constexpr double kPixelBytes = 4;          // a pixel of a surface or of a decoded picture
constexpr double kDecodeBytes = 20;        // a pixel of the picture being decoded, at the decoder's peak
constexpr double kEngineSurfaces = 2;      // the player's bitmap and the scratch rlottie draws into
// The rasteriser's geometry, from rlottie's source: the band of rows it
// works in, the longest line it walks (longer ones it skips), the pieces it
// splits curves into.
constexpr double kBandRows = 64;
constexpr double kLongestWalk = 78125;
constexpr double kPieceLength = 128;
constexpr double kPerspective = 1024;               // rlottie's distance to the plane of a 3D rotation, in pixels
constexpr double kMaxPerspective = 7.0 / 8;         // how near that distance content may come (8 times larger)
constexpr double kMaxParents = 64;                  // rlottie follows no longer chain of parents
constexpr double kMaxRenderArea = double(1 << 24);  // the engine's largest scratch surface
constexpr double kPi = 3.14159265358979323846;
constexpr double kSqrt2 = 1.4142135623730951;

std::string Show(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

std::string Count(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// Whether `value` is a number, at one look at its type.
bool Numeric(const json& value) {
  const json::value_t type = value.type();
  return type == json::value_t::number_float || type == json::value_t::number_unsigned ||
         type == json::value_t::number_integer;
}

// Whether `value` is the number `n`, as nlohmann's value == n reads.
bool IsNumber(const json& value, double n) { return Numeric(value) && value.get<double>() == n; }

// ---- What a property can take ----

// The range of a property's numbers over all its values and keyframes, and
// how far the easing between keyframes can carry a value past that range.
struct Span {
  double lo = 0, hi = 0;
  bool any = false;
  double over = 0;  // in units of the range

  void Add(double v) {
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
  double Low() const { return lo - (hi - lo) * over; }
  double High() const { return hi + (hi - lo) * over; }
  double MaxAbs() const { return any ? std::max(std::fabs(Low()), std::fabs(High())) : 0; }
};

// The first `components` numbers of a value: rlottie reads one of a number
// property, two (x and y) of a point.
void AddNumbers(const json& value, Span& span, std::size_t components) {
  if (Numeric(value)) {
    span.Add(value.get<double>());
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size() && i < components; ++i) {
      if (Numeric(value[i])) span.Add(value[i].get<double>());
    }
  }
}

bool IsKeyframes(const json& k) { return k.is_array() && !k.empty() && k[0].is_object(); }

// The first number of a value: itself, or the first of an array.
double FirstNumberOf(const json& value) {
  if (Numeric(value)) return value.get<double>();
  if (value.is_array() && !value.empty()) {
    const json first = value[0];
    if (Numeric(first)) return first.get<double>();
  }
  return 0;
}

// An easing handle {"x": ..., "y": ...}: the first number of each.
struct Handle {
  bool given = false;  // it is an object
  double x = 0, y = 0;

  explicit Handle(const json& handle) {
    if (!handle.is_object()) return;
    given = true;
    for (auto member = handle.begin(), end = handle.end(); member != end; ++member) {
      const std::string_view key = member.key_view();
      if (key == "x") x = FirstNumberOf(member.value());
      if (key == "y") y = FirstNumberOf(member.value());
    }
  }
};

// The members of a keyframe its easing is read from (null where it has none).
struct Keyframe {
  json n, i, o;
  bool timed = false, eased = false;  // it has "t", "i"

  Keyframe() = default;
  explicit Keyframe(const json& keyframe) {
    if (!keyframe.is_object()) return;
    for (auto member = keyframe.begin(), end = keyframe.end(); member != end; ++member) {
      Note(member.key_view(), member.value());
    }
  }
  void Note(std::string_view key, const json& value) {
    if (key.size() != 1) return;
    switch (key[0]) {
      case 'n': n = value; break;
      case 'i': i = value, eased = true; break;
      case 'o': o = value; break;
      case 't': timed = true; break;
    }
  }
};

// How far a keyframe's easing carries a value past its two ends, in units
// of their distance: the easing is a Bézier curve from (0, 0) to (1, 1)
// whose control points' y are the first of "o" and "i"; it stays between
// the lowest and the highest of 0, 1 and those.
double OvershootOf(const Handle& in, const Handle& out) {
  double over = 0;
  for (const Handle* h : {&in, &out}) {
    if (!h->given) continue;
    const double y = h->y;
    over = std::max({over, y - 1, -y});
  }
  return over;
}

// rlottie shares one easing among keyframes of one name: the "n" they give,
// or their tangents printed to 20 characters. A keyframe may thus move with
// any easing of its name in the document: this keeps the largest overshoot
// of each name that has one (a keyframe's is found again by its name, which
// holds no table of the keyframes as large as their number).
class Easings {
 public:
  explicit Easings(const json& root) {
    const json::value_t type = root.type();
    if (type == json::value_t::object || type == json::value_t::array) Scan(root, type, 0);
  }

  double Overshoot(const json& keyframe) const {
    const Keyframe k(keyframe);
    const Handle in(k.i), out(k.o);
    if (overshoot.empty()) return OvershootOf(in, out);  // no name carries past its ends
    const std::optional<std::string_view> given = GivenName(k);
    std::string_view name;
    if (given) {
      name = *given;
    } else {
      // Tangents the scan met know where their name's overshoot is.
      const Printed& p = PrintedOf(in, out);
      if (p.over) return *p.over;
      name = p.name;
    }
    const auto found = overshoot.find(name);
    return found == overshoot.end() ? OvershootOf(in, out) : found->second;
  }

 private:
  // The name a keyframe's "n" gives its easing (a string that is not empty,
  // or the first of an array, if a string), or none.
  static std::optional<std::string_view> GivenName(const Keyframe& keyframe) {
    const json& n = keyframe.n;
    if (n.is_string() && !n.string_view().empty()) return n.string_view();
    if (n.is_array() && !n.empty() && n[0].is_string()) return n[0].string_view();
    return std::nullopt;
  }

  // The name of tangents: printed once for each set of them, and where the
  // overshoot of that name is once the scan has met it.
  struct Printed {
    std::string_view name;
    double* over = nullptr;
  };
  Printed& PrintedOf(const Handle& in, const Handle& out) const {
    const Tangents tangents = {float(in.x), float(in.y), float(out.x), float(out.y)};
    const auto known = printed.find(tangents);
    if (known != printed.end()) return known->second;
    // "%.2f_%.2f_%.2f_%.2f" into 20 bytes as rlottie names it (so cut after
    // 19 characters), without printf's cost.
    constexpr std::ptrdiff_t kRlottieNameBytes = 20;
    char name[128];
    char* at = name;
    for (const float t : tangents) {
      if (at != name) *at++ = '_';
      at = std::to_chars(at, name + sizeof name, double(t), std::chars_format::fixed, 2).ptr;
    }
    const std::string& kept = names.emplace_back(name, std::size_t(std::min(at - name, kRlottieNameBytes - 1)));
    return printed.try_emplace(tangents, Printed{kept}).first->second;
  }

  // Keyframes (objects with "t" and "i") anywhere in `value` of `type`.
  void Scan(const json& value, json::value_t type, int depth) {
    if (depth > 64) return;  // deeper than the parser lets a document be
    const auto inner = [this, depth](const json& v) {
      const json::value_t t = v.type();
      if (t == json::value_t::object || (t == json::value_t::array && v.holds_containers())) Scan(v, t, depth + 1);
    };
    if (type == json::value_t::array) {
      if (value.holds_containers()) {
        for (const json& v : value) inner(v);
      }
      return;
    }
    Keyframe keyframe;
    for (auto member = value.begin(), end = value.end(); member != end; ++member) {
      const json v = member.value();
      keyframe.Note(member.key_view(), v);
      inner(v);
    }
    if (!keyframe.timed || !keyframe.eased) return;
    const Handle in(keyframe.i), out(keyframe.o);
    // Most easings carry nothing past the ends: a name none of whose
    // keyframes do is not kept, and each of its keyframes then moves by its
    // own easing, which carries nothing either.
    const double own = OvershootOf(in, out);
    if (!(own > 0)) return;
    double* over;
    if (const std::optional<std::string_view> given = GivenName(keyframe)) {
      over = &overshoot.try_emplace(*given, 0.0).first->second;
    } else {
      Printed& p = PrintedOf(in, out);
      if (!p.over) p.over = &overshoot.try_emplace(p.name, 0.0).first->second;
      over = p.over;
    }
    *over = std::max(*over, own);
  }

  // Tangents by their bits: the same floats print the same name.
  using Tangents = std::array<float, 4>;
  struct TangentsHash {
    std::size_t operator()(const Tangents& t) const {
      std::uint64_t h = 0;
      for (const float f : t) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 0x100000001b3ull;
      }
      return std::size_t(h ^ (h >> 29));
    }
  };
  struct TangentsEqual {
    bool operator()(const Tangents& a, const Tangents& b) const { return std::memcmp(&a, &b, sizeof a) == 0; }
  };

  std::unordered_map<std::string_view, double> overshoot;  // node values stay put: printed points at them
  mutable std::unordered_map<Tangents, Printed, TangentsHash, TangentsEqual> printed;
  mutable std::deque<std::string> names;  // the printed names, which the maps view
};

// The easings of the document being measured on this thread.
thread_local const Easings* tEasings = nullptr;

double EasingOvershoot(const json& keyframe) {
  if (const auto h = keyframe.find("h"); h != keyframe.end() && IsNumber(*h, 1)) return 0;  // a hold: no easing
  if (tEasings) return tEasings->Overshoot(keyframe);
  const Keyframe k(keyframe);
  return OvershootOf(Handle(k.i), Handle(k.o));
}

void AddProperty(const json& property, Span& span, std::size_t components = 1) {
  if (!property.is_object()) {
    AddNumbers(property, span, components);
    return;
  }
  const auto k = property.find("k");
  if (k == property.end()) {
    // A position split into "x" and "y".
    for (const char* axis : {"x", "y"}) {
      if (const auto a = property.find(axis); a != property.end()) AddProperty(*a, span, 1);
    }
    return;
  }
  if (!IsKeyframes(*k)) {
    AddNumbers(*k, span, components);
    return;
  }
  for (const json& keyframe : *k) {
    for (const char* end : {"s", "e"}) {
      if (const auto v = keyframe.find(end); v != keyframe.end()) AddNumbers(*v, span, components);
    }
    span.over = std::max(span.over, EasingOvershoot(keyframe));
  }
}

// The numbers `object`'s property `key` takes: 1 component, or 2 for points.
Span PropertySpan(const json& object, const char* key, std::size_t components = 1) {
  Span span;
  if (!object.is_object()) return span;
  if (const auto found = object.find(key); found != object.end()) AddProperty(*found, span, components);
  return span;
}

Span PointSpan(const json& object, const char* key) { return PropertySpan(object, key, 2); }

// The largest scale factor a transform's "s" reaches (1 without it).
double ScaleOf(const json& transform) {
  const Span s = PointSpan(transform, "s");
  return s.any ? s.MaxAbs() / 100 : 1;
}

// The largest ratio between a transform's scale along x and along y, over
// its values (between keyframes of one ratio, a value keeps within it).
double AnisotropyOf(const json& transform) {
  if (!transform.is_object()) return 1;
  const auto s = transform.find("s");
  if (s == transform.end() || !s->is_object()) return 1;
  double worst = 1;
  const auto ratio = [&worst](const json& value) {
    if (!value.is_array() || value.size() < 2 || !Numeric(value[0]) || !Numeric(value[1])) return;
    const double x = std::fabs(value[0].get<double>()), y = std::fabs(value[1].get<double>());
    const double small = std::min(x, y), large = std::max(x, y);
    if (large > 0) worst = std::max(worst, small > 0 ? large / small : HUGE_VAL);
  };
  const auto k = s->find("k");
  if (k == s->end()) return 1;
  if (!IsKeyframes(*k)) {
    ratio(*k);
    return worst;
  }
  for (const json& keyframe : *k) {
    for (const char* end : {"s", "e"}) {
      if (const auto v = keyframe.find(end); v != keyframe.end()) ratio(*v);
    }
  }
  return worst;
}

// The largest |sin| of an angle between `lo` and `hi` degrees.
double MaxSin(double lo, double hi) {
  if (hi - lo >= 180) return 1;
  const double peak = 90 + 180 * std::ceil((lo - 90) / 180);
  if (peak <= hi) return 1;
  return std::max(std::fabs(std::sin(lo * kPi / 180)), std::fabs(std::sin(hi * kPi / 180)));
}

// How far a 3D rotation about x or y tilts the layer towards the eye: the
// |sin| rlottie's perspective divides by (0 without such a rotation).
double TiltOf(const json& transform) {
  double tilt = 0;
  for (const char* key : {"rx", "ry"}) {
    const Span a = PropertySpan(transform, key);
    if (a.any) tilt += MaxSin(a.Low(), a.High());
  }
  return std::min(1.0, tilt);
}

// ---- Segment lengths ----

// Lengths of a path's segments, grouped by powers of sqrt(2): each group
// keeps its count and its longest length, so that a cost per segment is
// summed in time of the number of groups, at most sqrt(2) times too high.
class Lengths {
 public:
  void Add(double length, double count) {
    if (!(length > 0) || !(count > 0)) return;
    Group& g = groups[int(std::ceil(2 * std::log2(std::min(length, 1e300))))];
    g.count += count;
    g.longest = std::max(g.longest, length);
  }
  void Merge(const Lengths& other, double scale, double times) {
    for (const auto& [key, g] : other.groups) Add(g.longest * scale, g.count * times);
  }
  template <typename Cost>
  double Sum(double scale, Cost cost) const {
    double total = 0;
    for (const auto& [key, g] : groups) total += g.count * cost(g.longest * scale);
    return total;
  }
  double Total() const {
    double total = 0;
    for (const auto& [key, g] : groups) total += g.count * g.longest;
    return total;
  }

 private:
  struct Group {
    double count = 0, longest = 0;
  };
  std::map<int, Group> groups;
};

// The paths one paint draws (or one group holds), in its group's units, for
// one instance of the group.
struct Paths {
  Lengths lines, curves;
  double segments = 0;
  double area = 0;    // the sum of their bounding boxes' areas: no more can be covered
  double points = 0;  // the points of their path data
  double joins = 0;   // where a stroke turns
  double ends = 0;    // open ends a stroke caps (one per subpath, to be safe)
  double reach = 0;   // how far from the group's origin they reach
  double rows = 0;    // the sum of their bounding boxes' sides: no more rows can be covered

  void Merge(const Paths& other, double scale, double times) {
    lines.Merge(other.lines, scale, times);
    curves.Merge(other.curves, scale, times);
    segments += other.segments * times;
    area += other.area * scale * scale * times;
    points += other.points * times;
    joins += other.joins * times;
    ends += other.ends * times;
    reach = std::max(reach, other.reach * scale);
    rows += other.rows * scale * times;
  }
};

// The places of the document the walk passes, each a token under the place
// it is in: a JSON pointer is written out only for a refusal that names it.
class Places {
 public:
  using Place = std::uint32_t;
  static constexpr Place kRoot = 0;  // ""

  Places() { nodes.push_back({kRoot, nullptr, 0}); }
  Place Member(Place in, const char* key) { return Add({in, key, 0}); }
  Place Element(Place in, std::size_t index) { return Add({in, nullptr, index}); }

  std::string Text(Place place) const {
    std::vector<Place> path;
    for (; place != kRoot; place = nodes[place].parent) path.push_back(place);
    std::string text;
    for (auto at = path.rbegin(); at != path.rend(); ++at) {
      const Node& node = nodes[*at];
      text += '/';
      text += node.key ? std::string(node.key) : std::to_string(node.index);
    }
    return text;
  }

 private:
  struct Node {
    Place parent;
    const char* key;  // a member's name (no "~" or "/" to escape), or null for an element
    std::size_t index;
  };
  Place Add(const Node& node) {
    nodes.push_back(node);
    return Place(nodes.size() - 1);
  }
  std::vector<Node> nodes;
};
using Place = Places::Place;

// What rlottie rasterises for one paint (or mask, or layer of its own shape)
// of one layer instance.
struct Drawable {
  // Masks and a precomposition's clip are rasterised to run-lengths, not painted.
  enum class Kind { kFill, kGradient, kPicture, kMask } kind = Kind::kFill;
  Paths outline;     // of the filled shape (a stroke's outline, for strokes)
  double scale = 1;  // of the paint's group within its layer
  double anisotropy = 1;
  double times = 1;           // instances within one layer instance (repeater copies)
  bool wholeSurface = false;  // a mask that covers what its path does not
  // Dashes: the length of the dashed paths, the shortest dash period and what
  // each dash adds.
  double dashedLength = 0, dashPeriod = 0;
  Paths dashEnds;
  Place where = Places::kRoot;
};

// ---- Shapes ----

// A shape's path value {"c", "v", "i", "o"} (or an array holding one): the
// longest control polygon of each segment and its extent.
struct ShapeData {
  std::vector<double> longest;
  std::vector<bool> curved;
  double reach = 0, width = 0, height = 0;
  double vertices = 0;
  Span xs, ys;
  std::vector<std::array<double, 2>> v, i, o;  // the value being added, read once
};

// The first two numbers of each of the first `n` points of `points`, 0
// where there are none.
void ReadPoints(const json& points, std::size_t n, std::vector<std::array<double, 2>>& read) {
  read.assign(n, {0, 0});
  if (!points.is_array()) return;
  const std::size_t given = std::min(n, points.size());
  for (std::size_t k = 0; k < given; ++k) {
    const json p = points[k];
    if (!p.is_array()) continue;
    const std::size_t axes = std::min<std::size_t>(2, p.size());
    for (std::size_t axis = 0; axis < axes; ++axis) {
      const json c = p[axis];
      if (Numeric(c)) read[k][axis] = c.get<double>();
    }
  }
}

// A segment's length without std::hypot's cost, which guards against
// squares beyond a double: the validation bounds every number of the
// document far below that. A side of 0 gives the other side's length
// exactly: the handles of a straight segment are 0.
double Hypot(double x, double y) {
  if (y == 0) return std::fabs(x);
  if (x == 0) return std::fabs(y);
  return std::sqrt(x * x + y * y);
}

void AddShapeValue(const json& value, ShapeData& shape) {
  if (value.is_array()) {
    for (const json& v : value) AddShapeValue(v, shape);
    return;
  }
  if (!value.is_object()) return;
  const auto v = value.find("v");
  if (v == value.end() || !v->is_array()) return;
  const auto in = value.find("i"), out = value.find("o");
  const std::size_t n = v->size();
  ReadPoints(*v, n, shape.v);
  ReadPoints(in != value.end() ? *in : json::array(), n, shape.i);
  ReadPoints(out != value.end() ? *out : json::array(), n, shape.o);
  shape.vertices = std::max(shape.vertices, double(n));
  if (shape.longest.size() < n) {
    shape.longest.resize(n, 0);
    shape.curved.resize(n, false);
  }
  for (std::size_t k = 0; k < n; ++k) {
    const auto [x, y] = shape.v[k];
    const auto [ox, oy] = shape.o[k];
    const auto [ix, iy] = shape.i[k];
    for (const double px : {x, x + ox, x + ix}) shape.xs.Add(px);
    for (const double py : {y, y + oy, y + iy}) shape.ys.Add(py);
    // The segment to the next vertex (the last closes the path) lies within
    // its control polygon.
    const std::size_t next = (k + 1) % n;
    const auto [nx, ny] = shape.v[next];
    const auto [nix, niy] = shape.i[next];
    const double length = Hypot(ox, oy) + Hypot(nx + nix - x - ox, ny + niy - y - oy) + Hypot(nix, niy);
    shape.longest[k] = std::max(shape.longest[k], length);
    if (ox != 0 || oy != 0 || nix != 0 || niy != 0) shape.curved[k] = true;
  }
}

Paths PathOfShape(const json& property) {
  ShapeData shape;
  double over = 0;
  if (property.is_object()) {
    const auto k = property.find("k");
    if (k != property.end()) {
      if (IsKeyframes(*k) && !k->at(0).contains("v")) {
        for (const json& keyframe : *k) {
          for (const char* end : {"s", "e"}) {
            if (const auto v = keyframe.find(end); v != keyframe.end()) AddShapeValue(*v, shape);
          }
          over = std::max(over, EasingOvershoot(keyframe));
        }
      } else {
        AddShapeValue(*k, shape);
      }
    }
  }
  shape.xs.over = shape.ys.over = over;
  Paths paths;
  const double stretch = 1 + 2 * over;  // a blend of two polygons past either end is no longer than this
  for (std::size_t k = 0; k < shape.longest.size(); ++k) {
    (shape.curved[k] ? paths.curves : paths.lines).Add(shape.longest[k] * stretch, 1);
  }
  paths.segments = double(shape.longest.size());
  if (shape.xs.any) {
    paths.area = (shape.xs.High() - shape.xs.Low()) * (shape.ys.High() - shape.ys.Low());
    paths.rows = std::max(shape.xs.High() - shape.xs.Low(), shape.ys.High() - shape.ys.Low());
    paths.reach = std::hypot(std::max(std::fabs(shape.xs.Low()), std::fabs(shape.xs.High())),
                             std::max(std::fabs(shape.ys.Low()), std::fabs(shape.ys.High())));
  }
  paths.points = 3 * shape.vertices + 2;
  paths.joins = shape.vertices;
  paths.ends = 1;
  return paths;
}

// A rectangle, an ellipse or a star: `segments` segments of at most `length`,
// within a box of `side`, `offset` from the group's origin at most.
Paths RegularPath(double segments, double length, bool curved, double side, double offset, double points) {
  Paths paths;
  (curved ? paths.curves : paths.lines).Add(length, segments);
  paths.segments = segments;
  paths.area = side * side;
  paths.rows = side;
  paths.reach = offset + side;
  paths.points = points;
  paths.joins = segments;
  paths.ends = 1;
  return paths;
}

Paths PathOf(const json& item, std::string_view type) {
  const double offset = kSqrt2 * PointSpan(item, "p").MaxAbs();
  if (type == "sh") {
    const auto ks = item.find("ks");
    return ks == item.end() ? Paths() : PathOfShape(*ks);
  }
  if (type == "rc") {
    const double side = PointSpan(item, "s").MaxAbs();
    const bool round = PropertySpan(item, "r").MaxAbs() > 0;
    return RegularPath(round ? 8 : 4, side, round, side, offset, round ? 26 : 14);
  }
  if (type == "el") {
    const double side = PointSpan(item, "s").MaxAbs();
    return RegularPath(4, side, true, side, offset, 14);
  }
  // "sr": a star (sy 1) or a polygon (sy 2).
  const double corners = std::ceil(std::max(0.0, PropertySpan(item, "pt").High())) + 1;
  const double outer = PropertySpan(item, "or").MaxAbs(), inner = PropertySpan(item, "ir").MaxAbs();
  const bool round = PropertySpan(item, "os").MaxAbs() > 0 || PropertySpan(item, "is").MaxAbs() > 0;
  const bool star = !(item.contains("sy") && IsNumber(item.at("sy"), 2));
  const double segments = star ? 2 * corners : corners;
  return RegularPath(segments, star ? outer + inner : 2 * outer, round, 2 * outer, offset, 3 * segments + 2);
}

// The outline rlottie's stroker makes of `paths` with a stroke of `width`:
// each segment on both sides (a curve's offset longer by its turn), a join at
// each corner and caps at the ends.
Paths StrokeOutline(const Paths& paths, double width, int join, int cap, double miter) {
  Paths outline;
  outline.lines.Merge(paths.lines, 1, 2);
  outline.curves.Merge(paths.curves, 1, 2);
  // A curve's offsets are longer than the curve by its turn (up to pi for a
  // segment of an exported path) times half the width, which shows for
  // strokes wider than their shapes.
  outline.curves.Add(kPi / 2 * width, 2 * paths.curves.Sum(1, [](double) { return 1.0; }));
  const double corners = paths.joins, ends = 2 * paths.ends;
  if (join == 2) {
    outline.curves.Add(kPi / 2 * width, corners);
  } else {
    outline.lines.Add(std::max(1.0, miter / 2) * width, 2 * corners);
  }
  if (cap == 2) {
    outline.curves.Add(kPi / 2 * width, ends);
  } else {
    outline.lines.Add(width, 3 * ends);
  }
  outline.segments = 2 * paths.segments + 2 * corners + 3 * ends;
  const double length = paths.lines.Total() + paths.curves.Total();
  outline.area = length * width + width * width * (corners + ends);
  outline.points = 2 * paths.points + 4 * (corners + ends);
  outline.reach = paths.reach + width;
  outline.rows = paths.rows + 2 * width * (1 + paths.segments);
  return outline;
}

int IntegerOf(const json& object, const char* key, int fallback) {
  const auto found = object.find(key);
  return found != object.end() && Numeric(*found) ? int(found->get<double>()) : fallback;
}

// ---- Layers ----

// What one layer holds, worked out once however often it is used.
struct LayerData {
  std::vector<Drawable> drawables;
  double items = 0;   // shape items, repeater copies included
  double points = 0;  // points its path items build
  double trimSegments = 0;
  double masks = 0;
  double maskRows = 0;  // masks combined over whole rows (subtract, intersect)
  double reach = 0;     // of its own content, in its own units
};

struct GroupState {
  double scale = 1, anisotropy = 1, times = 1;
};

class LayerReader {
 public:
  LayerReader(LayerData& data, Places& places) : data(data), places(places) {}

  // Shape items [begin, end) of `items` at `at`, for one instance of their
  // group: the paths they leave for the paints after them.
  Paths Items(const json& items, std::size_t begin, std::size_t end, const GroupState& state, Place at) {
    // rlottie moves everything above a repeater into a group of its own that
    // the repeater copies: the last repeater holds all before it.
    std::size_t repeater = end;
    for (std::size_t j = begin; j < end; ++j) {
      if (TypeOf(items[j]) == "rp") repeater = j;
    }
    Paths paths;
    std::size_t start = begin;
    if (repeater != end) {
      const json& rp = items[repeater];
      // A fractional count draws its last copy whole, as rlottie is patched to.
      const double copies = std::ceil(std::max(0.0, PropertySpan(rp, "c").High()));
      const auto tr = rp.find("tr");
      const json& transform = tr != rp.end() ? *tr : rp;
      // Copy m is scaled by s^m (m = its index plus the offset).
      const Span offset = PropertySpan(rp, "o");
      const double lowest = std::min(0.0, offset.any ? offset.Low() : 0);
      const double highest = std::max(0.0, copies - 1 + (offset.any ? offset.High() : 0));
      const Span s = PointSpan(transform, "s");
      double scale = 1, anisotropy = 1;
      if (s.any && copies > 0) {
        const double small = std::min(std::fabs(s.Low()), std::fabs(s.High())) / 100;
        const double large = s.MaxAbs() / 100;
        const bool crossesZero = s.Low() <= 0 && s.High() >= 0;
        const double smallest = crossesZero ? 0 : small;
        for (const double m : {lowest, highest}) {
          for (const double base : {smallest, large}) {
            const double factor = base == 0 ? (m < 0 ? HUGE_VAL : (m == 0 ? 1 : 0)) : std::pow(base, m);
            scale = std::max(scale, factor);
          }
        }
        anisotropy = std::pow(AnisotropyOf(transform), std::max(std::fabs(lowest), std::fabs(highest)));
      }
      const double spread = PointSpan(transform, "p").MaxAbs() * kSqrt2 * std::max(-lowest, highest) +
                            2 * PointSpan(transform, "a").MaxAbs() * kSqrt2;
      GroupState inner = state;
      inner.scale *= scale;
      inner.anisotropy *= anisotropy;
      inner.times *= copies;
      data.items += state.times * (1 + copies);  // the repeater and a group for each copy
      const Paths content = Items(items, begin, repeater, inner, at);
      paths.Merge(content, scale, copies);
      paths.reach = content.reach * scale + spread;
      start = repeater + 1;
    }
    for (std::size_t j = start; j < end; ++j) {
      const json& item = items[j];
      const std::string_view type = TypeOf(item);
      const Place here = places.Element(at, j);
      if (type == "gr") {
        data.items += state.times;
        paths.Merge(Group(item, state, here), 1, 1);
      } else if (type == "sh" || type == "rc" || type == "el" || type == "sr") {
        data.items += state.times;
        const Paths path = PathOf(item, type);
        data.points += state.times * path.points;
        paths.Merge(path, 1, 1);
      } else if (type == "fl" || type == "gf" || type == "st" || type == "gs") {
        data.items += state.times;
        Paint(item, type, paths, state, here);
      } else if (type == "tm") {
        data.items += state.times;
        data.trimSegments += state.times * paths.segments;
        data.points += state.times * paths.points;
      } else if (type == "tr" || type == "rp") {
        // A group's transform (read by Group); a repeater is handled above.
      }
    }
    return paths;
  }

 private:
  static std::string_view TypeOf(const json& item) {
    const auto ty = item.find("ty");  // end() where item is no object
    return ty != item.end() && ty->is_string() ? ty->string_view() : std::string_view();
  }

  Paths Group(const json& group, const GroupState& state, Place here) {
    const auto it = group.find("it");
    if (it == group.end() || !it->is_array()) return Paths();
    // The group's own transform, wherever it sits among its items.
    double scale = 1, anisotropy = 1, shift = 0;
    for (const json& item : *it) {
      if (TypeOf(item) != "tr") continue;
      scale = ScaleOf(item);
      anisotropy = AnisotropyOf(item);
      shift = kSqrt2 * (PointSpan(item, "p").MaxAbs() + scale * PointSpan(item, "a").MaxAbs());
    }
    GroupState inner = state;
    inner.scale *= scale;
    inner.anisotropy *= anisotropy;
    const Paths held = Items(*it, 0, it->size(), inner, places.Member(here, "it"));
    Paths paths;
    paths.Merge(held, scale, 1);
    paths.reach = held.reach * scale + shift;
    return paths;
  }

  void Paint(const json& item, std::string_view type, const Paths& paths, const GroupState& state,
             Place here) {
    Drawable d;
    d.scale = state.scale;
    d.anisotropy = state.anisotropy;
    d.times = state.times;
    d.where = here;
    d.kind = type[0] == 'g' ? Drawable::Kind::kGradient : Drawable::Kind::kFill;
    if (type == "fl" || type == "gf") {
      d.outline = paths;
    } else {
      const double width = PropertySpan(item, "w").MaxAbs();
      const Span ml = PropertySpan(item, "ml");
      const double miter = ml.any ? ml.MaxAbs() : 4;
      const int join = IntegerOf(item, "lj", 2), cap = IntegerOf(item, "lc", 2);
      d.outline = StrokeOutline(paths, width, join, cap, miter);
      Dashes(item, paths, width, cap, d);
    }
    // The paint's path merges all its paths each frame.
    data.points += state.times * paths.points;
    data.drawables.push_back(std::move(d));
  }

  // A dashed stroke: each dash a subpath of its own with its caps.
  void Dashes(const json& item, const Paths& paths, double width, int cap, Drawable& d) {
    const auto dashes = item.find("d");
    if (dashes == item.end() || !dashes->is_array() || dashes->empty()) return;
    double period = 0, lengthHigh = 0, gapHigh = 0;
    bool any = false;
    for (std::size_t i = 0; i < dashes->size(); ++i) {
      const json& dash = (*dashes)[i];
      const std::string_view name = dash.is_object() && dash.contains("n") && dash.at("n").is_string()
                                        ? dash.at("n").string_view()
                                        : std::string_view();
      if (name == "o") continue;
      Span v;
      if (dash.is_object() && dash.contains("v")) AddProperty(dash.at("v"), v);
      if (!v.any) continue;
      any = true;
      if (v.Low() < 0) {
        RefuseLottie(LoadError::kOutOfRange,
                     "a dash or gap can be shorter than 0, which rlottie's dasher never finishes",
                     places.Text(d.where) + "/d/" + std::to_string(i));
      }
      period += v.Low();
      double& high = name == "g" ? gapHigh : lengthHigh;
      high = std::max(high, v.High());
    }
    // rlottie draws no dashes when all dashes or all gaps are 0.
    if (!any || dashes->size() < 2 || lengthHigh <= 1e-6 || gapHigh <= 1e-6) return;
    d.dashedLength = paths.lines.Total() + paths.curves.Total();
    d.dashPeriod = period;
    Paths one;
    one.ends = 1;
    d.dashEnds = StrokeOutline(one, width, 1, cap, 1);
  }

  LayerData& data;
  Places& places;
};

// A layer's transform, as far as the budget needs it.
struct Placement {
  double scale = 1, anisotropy = 1;
  double anchor = 0, position = 0;  // how far from the origin
  double tilt = 0;
};

Placement PlacementOf(const json& layer) {
  Placement p;
  const auto ks = layer.find("ks");
  if (ks == layer.end() || !ks->is_object()) return p;
  p.scale = ScaleOf(*ks);
  p.anisotropy = AnisotropyOf(*ks);
  p.anchor = kSqrt2 * PointSpan(*ks, "a").MaxAbs();
  p.position = kSqrt2 * PointSpan(*ks, "p").MaxAbs();
  p.tilt = TiltOf(*ks);
  return p;
}

std::string IdOf(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (Numeric(value)) return std::to_string(std::int64_t(value.get<double>()));
  return "";
}

// ---- The walk through every instance ----

class Model {
 public:
  Model(const json& root, const std::vector<LottiePicture>& pictures, std::size_t textBytes, std::size_t values)
      : width(root.at("w").get<double>()), height(root.at("h").get<double>()) {
    surface = width * height;
    bands = std::ceil(height / kBandRows);
    // The document: its text and the engine's parse of it (counted as
    // nlohmann's tree was, several times the compact reading), then its
    // text twice over while rlottie builds its model (from that reading
    // now, whose words go as the model grows).
    parseBytes = kTextBytes * double(textBytes) + kJsonValueBytes * double(values);
    readingBytes = kTextBytes * double(textBytes);
    fixedBytes = kModelValueBytes * double(values);
    for (const LottiePicture& p : pictures) {
      const double pixels = double(p.width) * double(p.height);
      if (pixels > kMaxLottiePicturePixels) {
        RefuseLottie(LoadError::kOutOfRange,
                     "a picture of " + std::to_string(p.width) + " x " + std::to_string(p.height) +
                         " pixels is larger than the limit of " + Count(kMaxLottiePicturePixels) + " pixels (" +
                         std::to_string(kMaxLottiePictureSide) + " x " + std::to_string(kMaxLottiePictureSide) + ")",
                     p.where);
      }
      measures.picturePixels += pixels;
      measures.largestPicture = std::max(measures.largestPicture, pixels);
      if (measures.picturePixels > kMaxLottiePicturesPixels) {
        RefuseLottie(LoadError::kOutOfRange,
                     "the pictures hold " + Count(measures.picturePixels) + " pixels, more than the limit of " +
                         Count(kMaxLottiePicturesPixels) + " (" + std::to_string(kMaxLottieLargestPictures) +
                         " pictures of " + std::to_string(kMaxLottiePictureSide) + " x " +
                         std::to_string(kMaxLottiePictureSide) + ")",
                     p.where);
      }
    }
    fixedBytes += kPixelBytes * measures.picturePixels;
    readingBytes += kDecodeBytes * measures.largestPicture;
    surfaceBytes = kEngineSurfaces * kPixelBytes * surface;
    if (const auto assets = root.find("assets"); assets != root.end() && assets->is_array()) {
      for (std::size_t i = 0; i < assets->size(); ++i) {
        const json& asset = (*assets)[i];
        if (!asset.is_object()) continue;
        const auto id = asset.find("id");
        // rlottie keeps the last asset of an id.
        Asset& a = this->assets[id == asset.end() ? "" : IdOf(*id)];
        a.object = asset;
        a.where = places.Element(places.Member(Places::kRoot, "assets"), i);
        const auto layers = asset.find("layers");
        a.layers = layers != asset.end() && layers->is_array() ? std::optional<json>(*layers) : std::nullopt;
      }
    }
    // Every layer object in the document is in rlottie's model once.
    for (const auto& [id, a] : this->assets) {
      if (a.layers) fixedBytes += kModelLayerBytes * double(a.layers->size());
    }
    fixedBytes += kModelLayerBytes * double(root.at("layers").size());
  }

  LottieMeasures Run(const json& root) {
    time = kFrameTime + kClearPixelTime * surface;
    areaTime = kClearPixelTime * surface;
    Walk(root.at("layers"), places.Member(Places::kRoot, "layers"), 1, 1, 0);
    Check(Places::kRoot);
    const double fixedTime = time - areaTime;
    const double grows = surfaceBytes + spanBytes + kPixelBytes * surface * double(deepestSurfaces);
    const double stays = readingBytes + fixedBytes + instanceBytes;
    // Drawn z times the stage's area, what depends on the area (pixels,
    // edges, surfaces and their memory) grows at most z times.
    double zoom = kMaxRenderArea / surface;
    if (areaTime > 0) zoom = std::min(zoom, (kMaxLottieZoomedDrawSeconds * 1e9 - fixedTime) / areaTime);
    if (grows > 0) zoom = std::min(zoom, (kMaxLottieZoomedMemoryBytes - stays) / grows);
    measures.maxRenderPixels = std::max(surface, std::min(kMaxRenderArea, surface * zoom));
    return measures;
  }

 private:
  struct Asset {
    json object;
    std::optional<json> layers;
    Place where = Places::kRoot;
    bool walking = false;  // on the current chain of precompositions
  };

  // A composition's layers, read once.
  struct Composition {
    std::vector<std::unique_ptr<LayerData>> data;
    std::vector<Placement> placements;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> byIndex;
    std::vector<double> chainScale, chainAnisotropy;
    double reach = -1;
  };

  // rlottie's layers of `layers` (a root or an asset's), read on first use.
  Composition& CompositionOf(const json& layers, Place where, int depth) {
    const auto found = compositions.find(layers.id());
    if (found != compositions.end()) return *found->second;
    auto made = std::make_unique<Composition>();
    Composition& c = *made;
    compositions.emplace(layers.id(), std::move(made));
    c.data.resize(layers.size());
    c.placements.resize(layers.size());
    c.chainScale.assign(layers.size(), 0);
    c.chainAnisotropy.assign(layers.size(), 1);
    for (std::size_t i = 0; i < layers.size(); ++i) {
      // Checked: a root's "layers" that is no array (which the engine
      // refuses before) throws here, as nlohmann does, rather than being
      // read as one.
      const json& layer = layers.at(i);
      const Place here = places.Element(where, i);
      c.data[i] = std::make_unique<LayerData>();
      if (!layer.is_object()) continue;
      c.placements[i] = PlacementOf(layer);
      if (const auto ind = layer.find("ind"); ind != layer.end() && Numeric(*ind)) {
        c.byIndex[std::int64_t(ind->get<double>())].push_back(i);
      }
      ReadLayer(layer, here, *c.data[i]);
    }
    // Content reach first (a precomposition's is its composition's), then
    // the scale each layer's chain of parents reaches.
    std::vector<double> reach(layers.size(), 0);
    for (std::size_t i = 0; i < layers.size(); ++i) reach[i] = ContentReach(layers[i], *c.data[i], depth);
    for (std::size_t i = 0; i < layers.size(); ++i) {
      if (!layers[i].is_object()) continue;
      Chain(layers, where, c, reach, i);
    }
    return c;
  }

  // The scale from layer i's units to its composition's, through its
  // parents, with what a 3D rotation's perspective can add.
  void Chain(const json& layers, Place where, Composition& c, const std::vector<double>& reach,
             std::size_t i) {
    double scale = 1, anisotropy = 1, r = reach[i];
    std::size_t at = i;
    std::vector<std::size_t> seen;  // the chain so far (rlottie allows no cycle in it)
    for (int step = 0; step <= kMaxParents; ++step) {
      seen.push_back(at);
      const Placement& p = c.placements[at];
      const double spread = (p.anchor + r) * p.scale;
      double perspective = 1;
      if (p.tilt > 0) {
        const double nearness = p.tilt * spread / kPerspective;
        if (nearness >= kMaxPerspective) {
          RefuseLottie(LoadError::kOutOfRange,
                       "a 3D rotation brings content " + Show(spread) +
                           " pixels from its layer's anchor so near the eye that rlottie would draw it without bound",
                       places.Text(where) + "/" + std::to_string(at) + "/ks");
        }
        perspective = 1 / (1 - nearness);
      }
      scale *= p.scale * perspective;
      anisotropy *= p.anisotropy * perspective;
      r = p.position + spread * perspective;
      // The parent, where rlottie finds one (the last layer of that index).
      const json& layer = layers[at];
      const auto parent = layer.find("parent");
      if (parent == layer.end() || !Numeric(*parent)) break;
      const auto candidates = c.byIndex.find(std::int64_t(parent->get<double>()));
      if (candidates == c.byIndex.end()) break;
      std::size_t next = at;
      for (const std::size_t k : candidates->second) {
        if (std::find(seen.begin(), seen.end(), k) == seen.end()) next = k;
      }
      if (next == at) break;
      at = next;
    }
    c.chainScale[i] = scale;
    c.chainAnisotropy[i] = anisotropy;
    c.reach = std::max(c.reach, r);
  }

  double ContentReach(const json& layer, const LayerData& data, int depth) {
    if (!layer.is_object()) return 0;
    const int type = IntegerOf(layer, "ty", 3);
    double reach = data.reach;
    if (type == 0) {
      if (Asset* a = AssetOf(layer); a && a->layers && !a->walking && depth < kMaxLottiePrecompDepth) {
        // A cycle is refused by the walk; here it only stops the reach.
        a->walking = true;
        reach = std::max(reach,
                         std::max(0.0, CompositionOf(*a->layers, places.Member(a->where, "layers"), depth + 1).reach));
        a->walking = false;
      }
      reach = std::max(reach, std::hypot(PropertySpan(layer, "w").MaxAbs(), PropertySpan(layer, "h").MaxAbs()));
    }
    return reach;
  }

  Asset* AssetOf(const json& layer) {
    const auto ref = layer.find("refId");
    if (ref == layer.end() || !ref->is_string()) return nullptr;
    const auto found = assets.find(ref->get<std::string>());
    return found == assets.end() ? nullptr : &found->second;
  }

  void ReadLayer(const json& layer, Place where, LayerData& data) {
    const int type = IntegerOf(layer, "ty", 3);
    LayerReader reader(data, places);
    if (const auto shapes = layer.find("shapes"); shapes != layer.end() && shapes->is_array()) {
      const Paths paths = reader.Items(*shapes, 0, shapes->size(), GroupState(), places.Member(where, "shapes"));
      data.reach = paths.reach;
    }
    if (const auto masks = layer.find("masksProperties"); masks != layer.end() && masks->is_array()) {
      for (std::size_t i = 0; i < masks->size(); ++i) {
        const json& mask = (*masks)[i];
        if (!mask.is_object()) continue;
        Drawable d;
        d.kind = Drawable::Kind::kMask;
        d.where = places.Element(places.Member(where, "masksProperties"), i);
        if (const auto pt = mask.find("pt"); pt != mask.end()) d.outline = PathOfShape(*pt);
        const auto mode = mask.find("mode");
        const std::string_view m = mode != mask.end() && mode->is_string() ? mode->string_view() : std::string_view();
        const auto inv = mask.find("inv");
        d.wholeSurface = m.rfind("s", 0) == 0 || m.rfind("i", 0) == 0 ||
                         (inv != mask.end() && inv->is_boolean() && inv->get<bool>());
        data.masks += 1;
        if (d.wholeSurface) data.maskRows += 1;
        data.points += d.outline.points;
        data.reach = std::max(data.reach, d.outline.reach);
        data.drawables.push_back(std::move(d));
      }
    }
    // A layer drawn as a rectangle of its own: a solid, a picture, or a
    // precomposition's clip.
    double w = 0, h = 0;
    Drawable::Kind kind = Drawable::Kind::kFill;
    if (type == 1) {
      w = PropertySpan(layer, "sw").MaxAbs();
      h = PropertySpan(layer, "sh").MaxAbs();
    } else if (type == 2) {
      if (const Asset* a = AssetOf(layer)) {
        w = PropertySpan(a->object, "w").MaxAbs();
        h = PropertySpan(a->object, "h").MaxAbs();
      }
      kind = Drawable::Kind::kPicture;
    } else if (type == 0) {
      w = PropertySpan(layer, "w").MaxAbs();
      h = PropertySpan(layer, "h").MaxAbs();
      kind = Drawable::Kind::kMask;
    }
    if (w > 0 || h > 0) {
      Drawable d;
      d.kind = kind;
      d.where = where;
      d.outline.lines.Add(std::max(w, h), 4);
      d.outline.segments = 4;
      d.outline.area = w * h;
      d.outline.rows = std::max(w, h);
      d.outline.points = 14;
      data.points += 14;
      data.drawables.push_back(std::move(d));
      data.reach = std::max(data.reach, std::hypot(w, h));
    }
  }

  // The layers of one composition instance, drawn at `scale` (and
  // `anisotropy`) from their composition to the surface.
  void Walk(const json& layers, Place where, double scale, double anisotropy, int depth) {
    Composition& c = CompositionOf(layers, where, depth);
    for (std::size_t i = 0; i < layers.size(); ++i) {
      const json& layer = layers[i];
      const Place here = places.Element(where, i);
      measures.layers += 1;
      if (measures.layers > kMaxLottieLayerInstances) {
        RefuseLottie(LoadError::kOutOfRange,
                     "the layers make more than " + Count(kMaxLottieLayerInstances) +
                         " layer instances, every use of a precomposition counted",
                     places.Text(here));
      }
      if (!layer.is_object()) continue;
      const LayerData& data = *c.data[i];
      const double s = scale * c.chainScale[i], a = anisotropy * c.chainAnisotropy[i];
      Instance(data, s, a, here);
      const int type = IntegerOf(layer, "ty", 3);
      if (const auto tt = layer.find("tt");
          tt != layer.end() && Numeric(*tt) && tt->get<double>() >= 1 && tt->get<double>() <= 4) {
        // A track matte: rlottie keeps two surfaces of the frame's size for it.
        measures.mattes += 1;
        surfaceBytes += 2 * kPixelBytes * surface;
        time += kMattePixelTime * surface;
        areaTime += kMattePixelTime * surface;
        if (measures.mattes > kMaxLottieMattes) {
          RefuseLottie(LoadError::kOutOfRange,
                       "more than " + Count(kMaxLottieMattes) + " track mattes, every use of a precomposition counted",
                       places.Text(here));
        }
      }
      Check(here);
      if (type != 0) continue;
      Asset* asset = AssetOf(layer);
      if (!asset || !asset->layers) continue;
      Asset& used = *asset;
      if (used.walking) {
        RefuseLottie(LoadError::kOutOfRange, "precompositions use one another in a cycle",
                     places.Text(here) + "/refId");
      }
      if (depth + 1 > kMaxLottiePrecompDepth) {
        RefuseLottie(LoadError::kOutOfRange,
                     "precompositions nest deeper than " + std::to_string(kMaxLottiePrecompDepth) + " levels",
                     places.Text(here));
      }
      measures.precompDepth = std::max(measures.precompDepth, depth + 1);
      // A precomposition of several layers that is not opaque is drawn into
      // a surface of the frame's size first, one for each level of nesting.
      const Span opacity = PropertySpan(layer.contains("ks") ? layer.at("ks") : json::object(), "o");
      const bool translucent = opacity.any && (opacity.Low() < 100 || opacity.hi != opacity.lo);
      if (translucent && asset->layers->size() > 1) {
        time += kSurfacePixelTime * surface;
        areaTime += kSurfacePixelTime * surface;
        openSurfaces += 1;
        deepestSurfaces = std::max(deepestSurfaces, openSurfaces);
      }
      used.walking = true;
      Walk(*asset->layers, places.Member(asset->where, "layers"), s, a, depth + 1);
      used.walking = false;
      if (translucent && asset->layers->size() > 1) openSurfaces -= 1;
    }
  }

  // One instance of a layer drawn at `scale` from its units to the surface.
  void Instance(const LayerData& data, double scale, double anisotropy, Place here) {
    measures.shapes += data.items;
    measures.masks += data.masks;
    measures.points += data.points;
    time += kLayerTime + kItemTime * data.items + kPointTime * data.points + kTrimTime * data.trimSegments +
            kRowTime * height * data.maskRows;
    areaTime += kRowTime * height * data.maskRows;
    instanceBytes += kLayerBytes + kItemBytes * data.items + kPointBytes * data.points;
    if (measures.shapes > kMaxLottieShapeInstances) {
      RefuseLottie(LoadError::kOutOfRange,
                   "the shapes make more than " + Count(kMaxLottieShapeInstances) +
                       " shape items, repeater copies and every use of a precomposition counted",
                   places.Text(here));
    }
    if (measures.masks > kMaxLottieMasks) {
      RefuseLottie(LoadError::kOutOfRange,
                   "more than " + Count(kMaxLottieMasks) + " masks, every use of a precomposition counted",
                   places.Text(here));
    }
    for (const Drawable& d : data.drawables) {
      Draw(d, scale * d.scale, anisotropy * d.anisotropy);
      Check(d.where);
    }
    if (measures.points > kMaxLottiePathPoints) {
      RefuseLottie(LoadError::kOutOfRange,
                   "the paths make more than " + Count(kMaxLottiePathPoints) +
                       " points for each frame, repeater copies and every use of a precomposition counted",
                   places.Text(here));
    }
  }

  void Draw(const Drawable& d, double scale, double anisotropy) {
    const double most = bands;
    const auto crossed = [most](double length) { return std::min(most, 1 + length / kBandRows); };
    // A line is walked whole in every band of rows it crosses; a curve is
    // split into pieces in every band, and walked where it crosses the band.
    const double lineCells = d.outline.lines.Sum(scale, [&](double l) { return std::min(kSqrt2 * l, kLongestWalk); });
    const double passedCells =
        d.outline.lines.Sum(scale, [&](double l) { return std::min(kSqrt2 * l, kLongestWalk) * (crossed(l) - 1); });
    const double curveCells = d.outline.curves.Sum(scale, [&](double l) { return std::min(kSqrt2 * l, kLongestWalk); });
    const double pieces =
        d.outline.curves.Sum(scale, [&](double l) { return std::ceil(l / kPieceLength) * crossed(l); });
    const double covered = d.wholeSurface ? surface : std::min(surface, d.outline.area * scale * scale);
    const double pixelTime = d.kind == Drawable::Kind::kGradient  ? kGradientPixelTime
                             : d.kind == Drawable::Kind::kPicture ? kImagePixelTime
                             : d.kind == Drawable::Kind::kMask    ? 0
                                                                  : kFillPixelTime;
    // Run-length rows, combined with the layer's masks or clip each frame.
    const double rows = d.wholeSurface ? height : std::min(height, d.outline.rows * scale);
    const double combined = d.kind == Drawable::Kind::kMask ? kRowTime * rows : 0;
    const double drawn = pixelTime * covered + kCellTime * (lineCells + curveCells) + kPassTime * passedCells +
                         kPieceTime * pieces + kVisitTime * d.outline.segments * bands + combined;
    double t = kDrawableTime + drawn;
    areaTime += d.times * drawn;
    double points = 0;
    if (d.dashPeriod > 0 || d.dashedLength > 0) {
      // Each dash a subpath, its length shrunk by at most the anisotropy.
      const double dashes = d.dashPeriod > 0 ? d.dashedLength / d.dashPeriod * anisotropy + 1 : HUGE_VAL;
      points += 4 * dashes + dashes * d.dashEnds.points;
      t += dashes * (kItemTime + kVisitTime * d.dashEnds.segments * bands);
    }
    // Run-length spans: one for each row it covers and edge crossing it, one
    // for each cell of its edges inside the surface.
    const auto inside = [&](double l) { return std::min(kSqrt2 * l, width + height); };
    const double spans =
        std::min(surface, rows + d.outline.lines.Sum(scale, inside) + d.outline.curves.Sum(scale, inside));
    measures.points += d.times * points;
    time += d.times * (t + kPointTime * points);
    instanceBytes += d.times * kPointBytes * points;
    spanBytes += d.times * kSpanBytes * spans;
  }

  // Refuses when time or memory so far exceeds its limit, at `here`.
  void Check(Place here) {
    measures.drawSeconds = time * 1e-9;
    // The parse is gone before rlottie reads the document; the text is gone
    // before the first frame.
    measures.memoryBytes = std::max(parseBytes, readingBytes + fixedBytes + instanceBytes + spanBytes + surfaceBytes +
                                                    kPixelBytes * surface * double(deepestSurfaces));
    if (!(measures.drawSeconds <= kMaxLottieDrawSeconds)) {
      RefuseLottie(LoadError::kOutOfRange,
                   "drawing a frame would take about " + Show(measures.drawSeconds) + " s, more than the limit of " +
                       Show(kMaxLottieDrawSeconds) + " s",
                   places.Text(here));
    }
    const double limit =
        std::max(kMaxLottieMemoryBytes, kEngineSurfaces * kPixelBytes * surface + kMaxLottieMemoryBeyondStageBytes);
    if (!(measures.memoryBytes <= limit)) {
      RefuseLottie(LoadError::kOutOfRange,
                   "loading and drawing would take about " + Count(measures.memoryBytes / (1 << 20)) +
                       " MiB of memory, more than the limit of " + Count(limit / (1 << 20)) + " MiB",
                   places.Text(here));
    }
  }

  double width, height, surface = 0, bands = 1;
  Places places;
  std::unordered_map<std::string, Asset> assets;
  std::unordered_map<const void*, std::unique_ptr<Composition>> compositions;
  LottieMeasures measures;
  double time = 0;      // nanoseconds
  double areaTime = 0;  // the part of it that grows with the area drawn
  double parseBytes = 0, readingBytes = 0;
  double fixedBytes = 0, instanceBytes = 0, spanBytes = 0, surfaceBytes = 0;
  int openSurfaces = 0, deepestSurfaces = 0;
};

}  // namespace

LottieMeasures MeasureLottie(const CompactJson& root, const std::vector<LottiePicture>& pictures,
                             std::size_t textBytes, std::size_t values) {
  const Easings easings(root);
  struct Scope {
    explicit Scope(const Easings& e) { tEasings = &e; }
    ~Scope() { tEasings = nullptr; }
  } scope(easings);
  Model model(root, pictures, textBytes, values);
  return model.Run(root);
}

LottieMeasures MeasureLottie(const OrderedJson& root, const std::vector<LottiePicture>& pictures,
                             std::size_t textBytes, std::size_t values) {
  const CompactCopy compact(root);
  return MeasureLottie(compact.document.root(), pictures, textBytes, values);
}

}  // namespace vexel
