// Each rewrite follows what rlottie's parser (src/lottie/lottieparser.cpp)
// reads, and what the exporters wrote as lottie-web, the reference player,
// reads it (its data manager's version checks).
#include "LottieNormalise.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <regex>
#include <string>

#include "LottieFindings.h"

namespace vexel {
namespace {

using json = OrderedJson;


const json* Find(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

json* Find(json& object, const char* key) { return const_cast<json*>(Find(static_cast<const json&>(object), key)); }

// Whether `value` is or may hold an object: points and vertex lists, the
// bulk of a document, are arrays of numbers or of such arrays.
bool HoldsObjects(const json& value) {
  if (value.is_object()) return true;
  return value.is_array() && !value.empty() && HoldsObjects(value.front());
}

std::string Type(const json& object) {
  const json* ty = Find(object, "ty");
  return ty && ty->is_string() ? ty->get<std::string>() : "";
}

class Normaliser {
 public:
  explicit Normaliser(std::vector<LoadWarning>& notes) : changes(notes, LoadWarning::Kind::kNote, "changes") {}

  void Run(json& root, const DuplicateMembers& duplicates) {
    for (const std::string& pointer : duplicates.first) {
      changes.Add(pointer, "a member named twice in one object: the last value counts, the first is dropped");
    }
    changes.Skip(duplicates.count - duplicates.first.size());
    Version(root);
    Integers(root, "", {"w", "h"});
    // rlottie truncates the composition's ip and op to whole frames.
    Snap(root, "ip");
    Snap(root, "op");
    if (json* assets = Find(root, "assets"); assets && assets->is_array()) {
      for (std::size_t i = 0; i < assets->size(); ++i) {
        json& asset = (*assets)[i];
        const std::string at = "/assets/" + std::to_string(i);
        Integers(asset, at, {"w", "h", "e", "id"});
        if (json* layers = Find(asset, "layers")) Layers(*layers, at + "/layers");
      }
    }
    if (json* layers = Find(root, "layers")) Layers(*layers, "/layers");
    changes.Close();
  }

 private:
  // rlottie refuses a document without a version; lottie-web reads it as
  // current. Older exports wrote colours and closed flags otherwise.
  void Version(json& root) {
    json* v = Find(root, "v");
    if (v && v->is_string() && !v->get_ref<const std::string&>().empty()) {
      const std::string& version = v->get_ref<const std::string&>();
      oldColours = LottieVersionOlderThan(version, {4, 1, 9});
      oldClosedFlags = LottieVersionOlderThan(version, {4, 4, 18});
      return;
    }
    if (v && !v->is_string()) return;  // refused by the header's check
    root["v"] = kSuppliedVersion;
    changes.Add("/v", std::string("no exporter version: read as \"") + kSuppliedVersion +
                          "\", a current export, as rlottie needs one");
  }

  // rlottie reads these members with GetInt, which refuses any number
  // written with a fraction or exponent, 24.0 as much as 24.5.
  void Integers(json& object, const std::string& at, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      json* value = Find(object, key);
      if (!value || !value->is_number_float()) continue;
      const double number = value->get<double>();
      if (number != std::trunc(number) || std::fabs(number) > 2147483647.0) continue;
      const std::string was = value->dump();
      *value = std::int64_t(number);
      changes.Add(at + "/" + key, was + " is read as " + value->dump() + ": rlottie reads an integer here");
    }
  }

  void Snap(json& root, const char* key) {
    json* value = Find(root, key);
    if (!value || !value->is_number_float()) return;
    const double number = value->get<double>(), whole = std::round(number);
    if (number == whole || std::fabs(number - whole) > kFrameSnap || std::fabs(whole) > 2147483647.0) return;
    const std::string was = value->dump();
    *value = std::int64_t(whole);
    changes.Add(std::string("/") + key, was + " counts as frame " + value->dump() + ": float noise of a whole frame");
  }

  void Layers(json& layers, const std::string& at) {
    if (!layers.is_array()) return;
    for (std::size_t i = 0; i < layers.size(); ++i) Layer(layers[i], at + "/" + std::to_string(i));
  }

  void Layer(json& layer, const std::string& at) {
    if (!layer.is_object()) return;
    Integers(layer, at, {"ty", "ind", "ddd", "parent", "bm", "w", "h", "sw", "sh", "tt", "ao"});
    const json* ty = Find(layer, "ty");
    const bool shapeLayer = ty && ty->is_number_integer() && ty->get<std::int64_t>() == 4;
    if (json* shapes = Find(layer, "shapes"); shapes && shapeLayer) Items(*shapes, at + "/shapes");
    const json* hasMask = Find(layer, "hasMask");
    json* masks = Find(layer, "masksProperties");
    if (oldClosedFlags && hasMask && hasMask->is_boolean() && hasMask->get<bool>() && masks && masks->is_array()) {
      for (std::size_t i = 0; i < masks->size(); ++i) {
        json& mask = (*masks)[i];
        const std::string maskAt = at + "/masksProperties/" + std::to_string(i);
        if (json* path = Find(mask, "pt")) Close(*path, Find(mask, "cl"), maskAt + "/pt", "\"cl\"");
      }
    }
    std::string place = at;
    HoldFlags(layer, place);
    Loops(layer, at);
  }

  // Shape items, in a layer's "shapes" or a group's "it".
  void Items(json& items, const std::string& at) {
    if (!items.is_array()) return;
    for (std::size_t i = 0; i < items.size(); ++i) {
      json& item = items[i];
      const std::string itemAt = at + "/" + std::to_string(i);
      const std::string type = Type(item);
      if (type == "gr") {
        if (json* it = Find(item, "it")) Items(*it, itemAt + "/it");
      } else if (type == "rc" || type == "el") {
        Integers(item, itemAt, {"d"});
      } else if (type == "sh") {
        Integers(item, itemAt, {"d"});
        json* path = Find(item, "ks");
        if (path && oldClosedFlags) Close(*path, Find(item, "closed"), itemAt + "/ks", "\"closed\"");
      } else if (type == "sr") {
        Integers(item, itemAt, {"sy", "d"});
      } else if (type == "tm") {
        Integers(item, itemAt, {"m"});
      } else if (type == "fl" || type == "st") {
        if (type == "fl") Integers(item, itemAt, {"r"});
        if (type == "st") Integers(item, itemAt, {"lc", "lj"});
        if (json* colour = Find(item, "c"); colour && oldColours) Scale(*colour, itemAt + "/c");
      } else if (type == "gf" || type == "gs") {
        if (type == "gf") Integers(item, itemAt, {"r", "t"});
        if (type == "gs") Integers(item, itemAt, {"lc", "lj", "t"});
        if (json* gradient = Find(item, "g")) Integers(*gradient, itemAt + "/g", {"p"});
      }
    }
  }

  // Exports before 4.1.9 gave a fill's or stroke's colour as 0-255, which
  // rlottie multiplies by 255 again into a byte that wraps (255 -> 1).
  void Scale(json& property, const std::string& at) {
    json* k = Find(property, "k");
    if (!k || !k->is_array() || k->empty()) return;
    bool scaled = false;
    if ((*k)[0].is_object()) {
      for (json& keyframe : *k) {
        for (const char* end : {"s", "e"}) {
          if (json* value = Find(keyframe, end)) scaled |= ScaleComponents(*value);
        }
      }
      if (scaled) changes.Add(at + "/k", "keyframed colour of an export before 4.1.9 is read from 0-255 as 0-1");
      return;
    }
    const std::string was = k->dump();
    if (ScaleComponents(*k)) {
      changes.Add(at + "/k", "colour " + was + " of an export before 4.1.9 is read from 0-255 as 0-1: " + k->dump());
    }
  }

  static bool ScaleComponents(json& components) {
    if (!components.is_array()) return false;
    bool scaled = false;
    for (std::size_t i = 0; i < components.size() && i < 4; ++i) {
      if (!components[i].is_number()) continue;
      components[i] = components[i].get<double>() / 255;
      scaled = true;
    }
    return scaled;
  }

  // Exports before 4.4.18 kept a path's closed flag beside the path ("closed"
  // of a shape, "cl" of a mask); rlottie reads only the path value's "c".
  void Close(json& path, const json* closed, const std::string& at, const char* from) {
    if (!closed || !closed->is_boolean()) return;
    json* k = Find(path, "k");
    if (!k) return;
    std::vector<std::pair<json*, std::string>> values;
    if (k->is_object()) {
      values.emplace_back(k, at + "/k");
    } else if (k->is_array()) {
      for (std::size_t i = 0; i < k->size(); ++i) {
        for (const char* end : {"s", "e"}) {
          json* value = Find((*k)[i], end);
          if (value && value->is_array() && !value->empty() && (*value)[0].is_object()) {
            values.emplace_back(&(*value)[0], at + "/k/" + std::to_string(i) + "/" + end + "/0");
          }
        }
      }
    }
    for (auto& [value, place] : values) {
      const json* c = Find(*value, "c");
      if (c ? *c == *closed : !closed->get<bool>()) continue;  // rlottie reads a missing flag as open
      (*value)["c"] = *closed;
      changes.Add(place + "/c", std::string("set to ") + closed->dump() + " from the path's " + from +
                                    ", where exports before 4.4.18 keep it");
    }
  }

  // Keyframes anywhere in a layer: rlottie reads a hold flag "h" as an
  // integer. Effects, layer styles and text, which rlottie never reads, are
  // left as they are.
  void HoldFlags(json& value, std::string& at) {
    if (value.is_array()) {
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (!HoldsObjects(value[i])) continue;
        const std::size_t mark = at.size();
        at += "/" + std::to_string(i);
        HoldFlags(value[i], at);
        at.resize(mark);
      }
      return;
    }
    if (!value.is_object()) return;
    for (auto member = value.begin(); member != value.end(); ++member) {
      const std::string& key = member.key();
      if (!HoldsObjects(*member) || key == "ef" || key == "sy" || key == "t") continue;
      if (key == "k" && member->is_array()) {
        for (std::size_t i = 0; i < member->size(); ++i) {
          const json* hold = Find((*member)[i], "h");
          if (hold && hold->is_number_float()) Integers((*member)[i], at + "/k/" + std::to_string(i), {"h"});
        }
      }
      const std::size_t mark = at.size();
      at += "/" + PointerToken(key);
      HoldFlags(member.value(), at);
      at.resize(mark);
    }
  }

  // The simplest expressions, a property repeating its keyframes after the
  // last (loopOut) or before the first (loopIn), are written out as the
  // keyframes lottie-web computes, over the frames the layer can show.
  void Loops(json& layer, const std::string& at) {
    const json* ip = Find(layer, "ip");
    const json* op = Find(layer, "op");
    if (!ip || !op || !ip->is_number() || !op->is_number()) return;
    // Keyframe times are the layer's composition's frames, as both players
    // read them ("st" moves the layer's content, not its properties): the
    // layer shows its properties from "ip" to "op".
    const double in = ip->get<double>(), out = op->get<double>();
    const std::array<double, 2> span{std::min(in, out), std::max(in, out)};
    if (!std::isfinite(span[0]) || !std::isfinite(span[1])) return;
    std::string place = at;
    LoopsIn(layer, place, span);
  }

  void LoopsIn(json& value, std::string& at, const std::array<double, 2>& span) {
    if (value.is_array()) {
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (!HoldsObjects(value[i])) continue;
        const std::size_t mark = at.size();
        at += "/" + std::to_string(i);
        LoopsIn(value[i], at, span);
        at.resize(mark);
      }
      return;
    }
    if (!value.is_object()) return;
    if (const json* x = Find(value, "x"); x && x->is_string()) {
      Loop(value, at, span);
      return;
    }
    for (auto member = value.begin(); member != value.end(); ++member) {
      const std::string& key = member.key();
      if (!HoldsObjects(*member) || key == "ef" || key == "sy" || key == "t") continue;
      const std::size_t mark = at.size();
      at += "/" + PointerToken(key);
      LoopsIn(member.value(), at, span);
      at.resize(mark);
    }
  }

  enum class LoopKind { kCycle, kPingpong, kOffset, kContinue };

  // loopOut("cycle"), loopIn('pingpong', 2), as exporters write them
  // ("var $bm_rt; $bm_rt = loopOut('cycle');"), also behind a test of the
  // property's number of keyframes.
  static bool ParseLoop(const std::string& text, bool& out, LoopKind& kind, std::size_t& count) {
    if (text.size() > 400) return false;
    static const std::regex bare(
        R"(^\s*(?:var\s+\$bm_rt\s*;\s*)?(?:\$bm_rt\s*=\s*)?(?:thisProperty\s*\.\s*)?loop(Out|In)\s*\(\s*)"
        R"((?:(['"])(\w*)\2\s*)?(?:,\s*(\d{1,6})\s*)?\)\s*;?\s*$)");
    static const std::regex guarded(
        R"(^\s*(?:var\s+\$bm_rt\s*;\s*)?if\s*\(\s*thisProperty\s*\.\s*numKeys\s*>\s*1\s*\)\s*\{\s*\$bm_rt\s*=\s*)"
        R"((?:thisProperty\s*\.\s*)?loop(Out|In)\s*\(\s*(?:(['"])(\w*)\2\s*)?(?:,\s*(\d{1,6})\s*)?\)\s*;?\s*\}\s*)"
        R"(else\s*\{\s*\$bm_rt\s*=\s*value\s*;?\s*\}\s*$)");
    std::smatch m;
    try {
      if (!std::regex_match(text, m, bare) && !std::regex_match(text, m, guarded)) return false;
    } catch (const std::regex_error&) {  // the pass throws nothing but bad_alloc
      return false;
    }
    out = m[1] == "Out";
    std::string type = m[3];
    for (char& c : type) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (type.empty() || type == "cycle") {
      kind = LoopKind::kCycle;
    } else if (type == "pingpong") {
      kind = LoopKind::kPingpong;
    } else if (type == "offset") {
      kind = LoopKind::kOffset;
    } else if (type == "continue") {
      kind = LoopKind::kContinue;
    } else {
      return false;
    }
    count = m[4].matched ? std::size_t(std::stoul(m[4].str())) : 0;
    return true;
  }

  // a + b * f, componentwise, for a number or an array of numbers; null if
  // the values are anything else (a path, a colour of another size).
  static json Add(const json& a, const json& b, double f) {
    if (a.is_number() && b.is_number()) return a.get<double>() + b.get<double>() * f;
    if (!a.is_array() || !b.is_array() || a.size() != b.size()) return nullptr;
    json sum = json::array();
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!a[i].is_number() || !b[i].is_number()) return nullptr;
      sum.push_back(a[i].get<double>() + b[i].get<double>() * f);
    }
    return sum;
  }

  static json Difference(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return a.get<double>() - b.get<double>();
    if (!a.is_array() || !b.is_array() || a.size() != b.size()) return nullptr;
    json d = json::array();
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!a[i].is_number() || !b[i].is_number()) return nullptr;
      d.push_back(a[i].get<double>() - b[i].get<double>());
    }
    return d;
  }

  // An easing handle seen from the other end of its segment: 1 - x, 1 - y.
  static json Mirrored(const json& handle) {
    json mirrored = handle;
    for (const char* axis : {"x", "y"}) {
      json* v = Find(mirrored, axis);
      if (!v) continue;
      if (v->is_number()) *v = 1 - v->get<double>();
      if (v->is_array()) {
        for (json& c : *v) {
          if (c.is_number()) c = 1 - c.get<double>();
        }
      }
    }
    return mirrored;
  }

  // The slope of a segment's easing at its end or start, its first
  // dimension's: along the handle there ("i" at the end, "o" at the start),
  // or where that handle sits on its end point, along the other one.
  static bool Slope(const json& key, bool atEnd, double& slope) {
    auto point = [&](const char* name, double& x, double& y) {
      const json* handle = Find(key, name);
      if (!handle) return false;
      auto first = [&](const char* axis, double& v) {
        const json* a = Find(*handle, axis);
        if (a && a->is_array() && !a->empty()) a = &(*a)[0];
        if (!a || !a->is_number()) return false;
        v = a->get<double>();
        return true;
      };
      return first("x", x) && first("y", y);
    };
    double ox = 0, oy = 0, ix = 1, iy = 1;
    if (!point("o", ox, oy) || !point("i", ix, iy)) return false;
    // From the end point (1, 1) back to the handles, or from (0, 0) out.
    const std::array<std::array<double, 2>, 3> toward =
        atEnd ? std::array<std::array<double, 2>, 3>{{{1 - ix, 1 - iy}, {1 - ox, 1 - oy}, {1, 1}}}
              : std::array<std::array<double, 2>, 3>{{{ox, oy}, {ix, iy}, {1, 1}}};
    for (const auto& [run, rise] : toward) {
      if (std::fabs(run) < 1e-9 && std::fabs(rise) < 1e-9) continue;
      if (run <= 1e-9) return false;
      slope = rise / run;
      return true;
    }
    return false;
  }

  static std::size_t Leaves(const json& value) {
    if (!value.is_structured()) return 1;
    std::size_t n = 0;
    for (const json& v : value) n += Leaves(v);
    return n;
  }

  static bool Spatial(const json& key) {
    for (const char* tangent : {"to", "ti"}) {
      const json* t = Find(key, tangent);
      if (!t) continue;
      if (!t->is_array()) return true;
      for (const json& c : *t) {
        if (!c.is_number() || c.get<double>() != 0) return true;
      }
    }
    return false;
  }

  void Loop(json& property, const std::string& at, const std::array<double, 2>& span) {
    const std::string& text = Find(property, "x")->get_ref<const std::string&>();
    bool out = true;
    LoopKind kind = LoopKind::kCycle;
    std::size_t count = 0;
    if (!ParseLoop(text, out, kind, count)) return;
    json* k = Find(property, "k");
    if (!k || !k->is_array() || k->size() < 2) return;
    const std::size_t n = k->size();
    std::vector<double> t(n);
    std::vector<json> value(n);
    for (std::size_t i = 0; i < n; ++i) {
      const json& key = (*k)[i];
      const json* time = Find(key, "t");
      if (!time || !time->is_number()) return;
      t[i] = time->get<double>();
      if (i > 0 && !(t[i] >= t[i - 1])) return;
      if (const json* s = Find(key, "s")) {
        value[i] = *s;
      } else if (const json* e = i > 0 ? Find((*k)[i - 1], "e") : nullptr) {
        value[i] = *e;
      } else {
        return;
      }
    }
    // The value a segment runs to: its "e", else the next key's start.
    auto end = [&](std::size_t i) {
      const json* e = Find((*k)[i], "e");
      return e ? *e : value[i + 1];
    };
    auto held = [&](std::size_t i) {
      const json* h = Find((*k)[i], "h");
      return h && h->is_number() && h->get<double>() != 0;
    };
    // The keyframes that repeat: all, or the last (first) count + 1.
    if (count == 0 || count > n - 1) count = n - 1;
    const std::size_t first = out ? n - 1 - count : 0, last = out ? n - 1 : count;
    const double period = t[last] - t[first];
    if (!(period > 0)) return;

    json made = json::array();
    auto segment = [&](std::size_t i, double at0, const json& from, const json& to, bool reversed) {
      json key = (*k)[i];
      key["t"] = at0;
      if (!reversed) {
        key["s"] = from;
        key["e"] = to;
        made.push_back(std::move(key));
        return;
      }
      const json* o = Find((*k)[i], "o");
      const json* in = Find((*k)[i], "i");
      if (o) key["i"] = Mirrored(*o);
      if (in) key["o"] = Mirrored(*in);
      const json* to0 = Find((*k)[i], "to");
      const json* ti0 = Find((*k)[i], "ti");
      if (to0) key["ti"] = *to0;
      if (ti0) key["to"] = *ti0;
      // Run backwards, a segment goes from its end to its start; held, it
      // keeps its start value throughout either way.
      key["s"] = held(i) ? from : to;
      key["e"] = from;
      made.push_back(std::move(key));
    };
    // One period of the keyframes from `start`, forward (shifted by `times`
    // deltas) or mirrored.
    auto window = [&](double start, bool reversed, const json& delta, double times) -> bool {
      if (!reversed) {
        for (std::size_t i = first; i < last; ++i) {
          json from = value[i], to = end(i);
          if (!delta.is_null()) {
            from = Add(from, delta, times);
            to = Add(to, delta, times);
            if (from.is_null() || to.is_null()) return false;
          }
          segment(i, t[i] - t[first] + start, from, to, false);
        }
      } else {
        for (std::size_t i = last; i-- > first;) segment(i, start + t[last] - t[i + 1], value[i], end(i), true);
      }
      return true;
    };

    const double reach = out ? span[1] - t[n - 1] : t[0] - span[0];
    if (!(reach > 0)) return;
    constexpr std::size_t kMaxWindows = 1000, kMaxMade = 20000;
    constexpr double kCycleStart = 0.01;
    std::string what;
    json closing;  // the value after the last made keyframe
    if (kind == LoopKind::kContinue) {
      // The value runs on at the speed it ends (starts) with.
      const std::size_t i = out ? n - 2 : 0;
      if (Spatial((*k)[i])) return;
      double slope = 0;
      if (held(i)) {
        slope = 0;
      } else if (!Slope((*k)[i], out, slope)) {
        return;
      }
      const json step = Difference(end(i), value[i]);
      if (step.is_null() || !(t[i + 1] > t[i])) return;
      const double rate = slope / (t[i + 1] - t[i]);
      json key = (*k)[i];
      key.erase("h");
      key.erase("to");
      key.erase("ti");
      for (const char* handle : {"o", "i"}) {
        json* h = Find(key, handle);
        if (!h) continue;
        for (const char* axis : {"x", "y"}) {
          json* v = Find(*h, axis);
          const double linear = std::string(handle) == "o" ? 0 : 1;
          if (v && v->is_array()) {
            for (json& c : *v) c = linear;
          } else if (v) {
            *v = linear;
          }
        }
      }
      if (out) {
        const json from = value[n - 1];
        const json to = Add(from, step, rate * reach);
        if (to.is_null()) return;
        key["t"] = t[n - 1];
        key["s"] = from;
        key["e"] = to;
        made.push_back(key);
        closing = to;
      } else {
        const json to = value[0];
        const json from = Add(to, step, -rate * reach);
        if (from.is_null()) return;
        key["t"] = t[0] - reach;
        key["s"] = from;
        key["e"] = to;
        made.push_back(key);
      }
      what = "continue";
    } else {
      const std::size_t windows = std::size_t(std::ceil(reach / period));
      // Bounded as the document's size is: the keyframes made, and the
      // values they copy (a path's vertices each time), over the document.
      std::size_t values = 0;
      for (std::size_t i = first; i < last; ++i) values += 2 * Leaves(value[i]) + 8;
      if (windows > kMaxWindows || windows * (last - first) > kMaxMade ||
          madeValues + windows * values > kMaxMadeValues) {
        return;
      }
      madeValues += windows * values;
      json delta;
      if (kind == LoopKind::kOffset) {
        delta = Difference(value[last], value[first]);
        if (delta.is_null()) return;
      }
      for (std::size_t m = 1; m <= windows; ++m) {
        const double start = out ? t[last] + double(m - 1) * period : t[first] - double(m) * period;
        const bool reversed = kind == LoopKind::kPingpong && m % 2 == 1;
        const double times = out ? double(m) : -double(m);
        const std::size_t from = made.size();
        if (!window(start, reversed, delta, times)) return;
        if (!out) {
          // loopIn's windows run backwards from the first keyframe: keep them in time order.
          json ordered = json::array();
          for (std::size_t i = from; i < made.size(); ++i) ordered.push_back(std::move(made[i]));
          made.erase(made.begin() + std::ptrdiff_t(from), made.end());
          made.insert(made.begin(), ordered.begin(), ordered.end());
        }
      }
      if (out) {
        const bool lastReversed = kind == LoopKind::kPingpong && windows % 2 == 1;
        closing = lastReversed ? value[first] : value[last];
        if (kind == LoopKind::kOffset) closing = Add(value[last], delta, double(windows));
      }
      what = kind == LoopKind::kCycle ? "cycle" : kind == LoopKind::kPingpong ? "pingpong" : "offset";
    }
    if (made.empty()) return;
    json keys = json::array();
    if (out && kind == LoopKind::kCycle) {
      // On the last keyframe itself the value is still the last one; the
      // cycle starts just after it (a hundredth of a frame later here).
      made[0]["t"] = t[last] + kCycleStart;
      json hold = json::object();
      hold["t"] = t[last];
      hold["s"] = value[last];
      hold["e"] = value[last];
      hold["h"] = 1;
      made.insert(made.begin(), std::move(hold));
    }
    // Every keyframe but the closing one states its end value: rlottie
    // takes the next keyframe's start for a missing "e" only when that
    // next keyframe has no "e" either.
    auto original = [&](std::size_t i) {
      json key = (*k)[i];
      if (i + 1 < n && !Find(key, "e")) key["e"] = end(i);
      return key;
    };
    if (out) {
      for (std::size_t i = 0; i + 1 < n; ++i) keys.push_back(original(i));
      for (json& key : made) keys.push_back(std::move(key));
      json tail = json::object();
      tail["t"] = kind == LoopKind::kContinue ? span[1] : t[last] + std::ceil(reach / period) * period;
      tail["s"] = closing;
      keys.push_back(std::move(tail));
    } else {
      for (json& key : made) keys.push_back(std::move(key));
      for (std::size_t i = 0; i < n; ++i) keys.push_back(original(i));
    }
    const std::size_t added = keys.size() - n;
    *k = std::move(keys);
    property.erase("x");
    changes.Add(at + "/x", std::string("the expression loop") + (out ? "Out" : "In") + "(\"" + what +
                               "\") is written out as " + std::to_string(added) + " keyframes over the frames the layer shows");
  }

  // What loops written out may add to a document: about a tenth of the
  // values a document may hold.
  static constexpr std::size_t kMaxMadeValues = 400000;
  std::size_t madeValues = 0;
  LottieFindings changes;
  bool oldColours = false;
  bool oldClosedFlags = false;
};

}  // namespace

bool LottieVersionOlderThan(std::string_view version, const std::array<double, 3>& minimum) {
  std::size_t at = 0;
  for (const double wanted : minimum) {
    if (at > version.size()) return false;
    std::size_t end = version.find('.', at);
    if (end == std::string_view::npos) end = version.size();
    const std::string part(version.substr(at, end - at));
    at = end + 1;
    if (part.find_first_not_of("0123456789") != std::string::npos) continue;
    const double found = part.empty() ? 0 : std::strtod(part.c_str(), nullptr);
    if (found != wanted) return found < wanted;
  }
  return false;
}

void NormaliseLottie(json& root, const DuplicateMembers& duplicates, std::vector<LoadWarning>& notes) {
  Normaliser(notes).Run(root, duplicates);
}

}  // namespace vexel
