// The features below are those rlottie's parser (src/lottie/lottieparser.cpp)
// skips, maps to nothing or parses without drawing: layer types other than 0
// to 4 become null layers, "bm" is kept but never blended, "ef", "sy", "sid"
// and "x" are skipped, "mm" and unknown shape items are dropped, mask modes
// other than a, s, i, f and n become no mask, a mask's "x" is skipped, and a
// 3-D layer's rotations are flattened into a 2-D matrix.
#include "LottieFeatures.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "CompactCopy.h"
#include "Json.h"
#include "LottieFindings.h"

namespace vexel {
namespace {

using json = CompactJson;

std::optional<json> Find(const json& object, std::string_view key) {
  const auto found = object.find(key);  // end() where object is no object
  return found == object.end() ? std::nullopt : std::optional<json>(*found);
}

// Whether `value` is or may hold an object: points and vertex lists, the
// bulk of a document, are arrays of numbers or of such arrays.
bool HoldsObjects(const json& value) {
  switch (value.type()) {
    case json::value_t::object: return true;
    // An array that holds no container holds no object first.
    case json::value_t::array: return value.holds_containers() && HoldsObjects(value.front());
    default: return false;
  }
}

// A float as nlohmann's dump() writes it: the shortest digits that read
// back (its own may differ in the last of 17), as a decimal from 1e-4 up to
// 1e15 ("2.0", "0.001"), or else with an exponent of at least two digits
// ("1e+20", "2.5e-07").
std::string DumpFloat(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  char scientific[40];
  const char* end = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
  const std::string_view written(scientific, std::size_t(end - scientific));
  const std::size_t e = written.find('e');
  std::string digits;
  for (const char c : written.substr(0, e)) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const bool negative = written[0] == '-';
  const int k = int(digits.size());
  int exponent10 = 0;
  const char* exponentAt = written.data() + e + 1;
  if (*exponentAt == '+') ++exponentAt;
  std::from_chars(exponentAt, end, exponent10);
  const int n = exponent10 + 1;  // where the point goes, after n digits
  std::string out = negative ? "-" : "";
  if (k <= n && n <= 15) {
    out += digits + std::string(std::size_t(n - k), '0') + ".0";
  } else if (0 < n && n <= 15) {
    out += digits.substr(0, std::size_t(n)) + "." + digits.substr(std::size_t(n));
  } else if (-4 < n && n <= 0) {
    out += "0." + std::string(std::size_t(-n), '0') + digits;
  } else {
    out += digits.substr(0, 1) + (k > 1 ? "." + digits.substr(1) : "");
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", n - 1 < 0 ? '-' : '+', std::abs(n - 1));
    out += exponent;
  }
  return out;
}

std::string DumpString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    static const char* const kHex = "0123456789abcdef";
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xf];
          out += kHex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// `value` as nlohmann's dump() writes it, for an id that is no string.
std::string Dump(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
      if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
      return std::to_string(value.get<std::int64_t>());
    case json::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
    case json::value_t::number_float: return DumpFloat(value.get<double>());
    case json::value_t::string: return DumpString(value.string_view());
    case json::value_t::array: {
      std::string out = "[";
      for (const json& element : value) out += (out.size() > 1 ? "," : "") + Dump(element);
      return out + "]";
    }
    case json::value_t::object: {
      std::string out = "{";
      for (auto member = value.begin(); member != value.end(); ++member) {
        out += (out.size() > 1 ? "," : "") + DumpString(member.key_view()) + ":" + Dump(member.value());
      }
      return out + "}";
    }
  }
  return "null";
}

std::string Quoted(const json& name) { return "\"" + name.get<std::string>() + "\""; }

bool Hidden(const json& object) {
  const auto hd = Find(object, "hd");
  return hd && hd->is_boolean() && hd->get<bool>();
}

// A whole number member, or `otherwise`.
std::int64_t Whole(const json& object, const char* key, std::int64_t otherwise) {
  const auto value = Find(object, key);
  if (!value || !value->is_number()) return otherwise;
  const double number = value->get<double>();
  return number == std::trunc(number) && std::fabs(number) < 1e15 ? std::int64_t(number) : otherwise;
}

const char* BlendModeName(std::int64_t mode) {
  static const char* const names[] = {"normal",     "multiply",   "screen",     "overlay",    "darken",
                                      "lighten",    "color dodge", "color burn", "hard light", "soft light",
                                      "difference", "exclusion",  "hue",        "saturation", "color",
                                      "luminosity", "add",        "hard mix"};
  return mode >= 0 && mode < std::int64_t(sizeof names / sizeof names[0]) ? names[mode] : "unknown";
}

// What rlottie does without a layer of type `ty`, or null for the types it draws.
const char* UndrawnLayerType(std::int64_t ty) {
  switch (ty) {
    case 0: case 1: case 2: case 3: case 4: return nullptr;
    case 5: return "a text layer is not drawn";
    case 6: return "an audio layer is not played";
    case 12: return "an adjustment layer's effects are not applied";
    case 13: return "a camera layer is not used: no perspective";
    case 14: return "a light layer is not used";
    default: return "a layer of this type is not drawn";
  }
}

// Shape modifiers and items rlottie drops, or null for those it draws.
const char* UndrawnItem(std::string_view type) {
  for (const char* drawn : {"gr", "rc", "el", "sr", "sh", "fl", "st", "gf", "gs", "tr", "tm", "rp"}) {
    if (type == drawn) return nullptr;
  }
  if (type == "mm") return "merge paths are not applied: the paths are drawn unmerged";
  if (type == "rd") return "rounded corners are not applied";
  if (type == "op") return "an offset path is not applied";
  if (type == "pb") return "pucker and bloat is not applied";
  if (type == "tw") return "twist is not applied";
  if (type == "zz") return "zig-zag is not applied";
  return "a shape item of this type is not drawn";
}

// A place within a layer, the tokens of its JSON pointer after the layer's
// own: written out only where a finding is first seen.
class Place {
 public:
  explicit Place(const std::string& layer) : layer(layer) {}
  void Push(std::string_view key) { Next() = {key, 0}; }
  void Push(std::size_t index) { Next().index = index + 1; }
  void Pop() { --depth; }

  std::string Text() const {
    std::string text = layer;
    for (std::size_t i = 0; i < depth; ++i) {
      const Token& token = tokens[i];
      text += '/';
      if (token.index > 0) {
        text += std::to_string(token.index - 1);
        continue;
      }
      for (const char c : token.key) {  // "~" and "/" escaped
        if (c == '~') {
          text += "~0";
        } else if (c == '/') {
          text += "~1";
        } else {
          text += c;
        }
      }
    }
    return text;
  }

 private:
  struct Token {
    std::string_view key;
    std::size_t index = 0;  // the element's index + 1, or 0 for a member named key
  };
  // The token after the current ones, kept once made: a walk goes down and
  // up the same few levels again and again.
  Token& Next() {
    if (depth == tokens.size()) tokens.emplace_back();
    return tokens[depth++];
  }

  const std::string& layer;
  std::vector<Token> tokens;
  std::size_t depth = 0;  // of them, the current place's
};

// The findings of one layer, each said once with its count and first place.
class LayerFindings {
 public:
  void Add(std::string_view what, const std::string& at) {
    if (!Seen(what)) seen.push_back({std::string(what), at, 1});
  }
  void Add(std::string_view what, const Place& at) {
    if (!Seen(what)) seen.push_back({std::string(what), at.Text(), 1});
  }

  void Report(const std::string& layer, LottieFindings& warnings) const {
    for (const Finding& s : seen) {
      warnings.Add(layer, s.what + (s.count == 1 ? " (at " + s.first + ")"
                                                 : " (" + std::to_string(s.count) + " places, the first at " +
                                                       s.first + ")"),
                   s.first);
    }
  }

 private:
  // Counts `what` if it was seen before.
  bool Seen(std::string_view what) {
    for (Finding& s : seen) {
      if (s.what == what) {
        ++s.count;
        return true;
      }
    }
    return false;
  }

  struct Finding {
    std::string what;
    std::string first;
    std::size_t count;
  };
  std::vector<Finding> seen;
};

class FeatureWalk {
 public:
  explicit FeatureWalk(std::vector<LoadWarning>& list) : warnings(list, LoadWarning::Kind::kWarning, "warnings") {}

  void Run(const json& root) {
    if (const auto assets = Find(root, "assets"); assets && assets->is_array()) {
      for (std::size_t i = 0; i < assets->size(); ++i) {
        const json& asset = (*assets)[i];
        const auto layers = Find(asset, "layers");
        if (!layers) continue;
        const auto id = Find(asset, "id");
        const std::string name = id ? (id->is_string() ? id->get<std::string>() : Dump(*id)) : std::to_string(i);
        Layers(*layers, "/assets/" + std::to_string(i) + "/layers", "precomposition \"" + name + "\", ");
      }
    }
    if (const auto layers = Find(root, "layers")) Layers(*layers, "/layers", "");
    warnings.Close();
  }

 private:
  void Layers(const json& layers, const std::string& at, const std::string& owner) {
    if (!layers.is_array()) return;
    for (std::size_t i = 0; i < layers.size(); ++i) {
      const json& layer = layers[i];
      if (!layer.is_object() || Hidden(layer)) continue;
      const auto nm = Find(layer, "nm");
      const std::string label = owner + "layer " + (nm && nm->is_string() ? Quoted(*nm) + ", " : "") + "index " +
                                std::to_string(i);
      LayerFindings found;
      Layer(layer, at + "/" + std::to_string(i), found);
      found.Report(label, warnings);
    }
  }

  void Layer(const json& layer, const std::string& at, LayerFindings& found) {
    if (const char* what = UndrawnLayerType(Whole(layer, "ty", 0))) found.Add(what, at);
    if (Whole(layer, "ddd", 0) == 1) found.Add("a 3-D layer is drawn flat: no perspective and no depth order", at);
    if (const std::string mode = BlendMode(layer); !mode.empty()) found.Add(mode, at + "/bm");
    if (const auto effects = Find(layer, "ef"); effects && effects->is_array()) {
      std::string names;
      std::size_t enabled = 0;
      for (const json& effect : *effects) {
        if (Whole(effect, "en", 1) == 0) continue;
        const auto nm = Find(effect, "nm");
        if (++enabled <= 3) names += (names.empty() ? " " : ", ") + (nm && nm->is_string() ? Quoted(*nm) : "unnamed");
      }
      if (enabled > 3) names += ", ...";
      if (enabled > 0) found.Add("effects are not applied:" + names, at + "/ef");
    }
    if (const auto styles = Find(layer, "sy"); styles && styles->is_array() && !styles->empty()) {
      found.Add("layer styles are not applied", at + "/sy");
    }
    if (const auto masks = Find(layer, "masksProperties"); masks && masks->is_array()) {
      for (std::size_t i = 0; i < masks->size(); ++i) {
        Mask((*masks)[i], at + "/masksProperties/" + std::to_string(i), found);
      }
    }
    Place place(at);
    Walk(layer, place, found);
  }

  // What the object's blend mode ("bm") is drawn as, or nothing for normal.
  static std::string BlendMode(const json& object) {
    const std::int64_t mode = Whole(object, "bm", 0);
    if (mode == 0) return "";
    return "blend mode " + std::to_string(mode) + " (" + BlendModeName(mode) + ") is not applied: drawn as normal";
  }

  static void Mask(const json& mask, const std::string& at, LayerFindings& found) {
    const auto mode = Find(mask, "mode");
    if (mode && mode->is_string()) {
      const std::string_view m = mode->string_view();
      if (m != "a" && m != "s" && m != "i" && m != "f" && m != "n") {
        found.Add("mask mode \"" + std::string(m) + "\" is not applied: the mask is ignored", at + "/mode");
      }
    }
    if (const auto expansion = Find(mask, "x"); expansion && expansion->is_object()) {
      const auto k = Find(*expansion, "k");
      if (Whole(*expansion, "a", 0) == 1 || (k && k->is_number() && k->get<double>() != 0)) {
        found.Add("mask expansion is not applied", at + "/x");
      }
    }
  }

  // Expressions and slots anywhere in the layer, and shape items in its
  // "shapes" and its groups' "it". Effects (said above) and text data, which
  // rlottie never reads, are not entered.
  void Walk(const json& value, Place& at, LayerFindings& found) {
    const json::value_t type = value.type();
    if (type == json::value_t::array) {
      if (!value.holds_containers()) return;  // numbers, points: nothing to enter
      const std::size_t size = value.size();
      for (std::size_t i = 0; i < size; ++i) {
        const json element = value[i];
        if (!HoldsObjects(element)) continue;
        at.Push(i);
        Walk(element, at, found);
        at.Pop();
      }
      return;
    }
    if (type != json::value_t::object) return;
    // Names told by their prints: for names this short, the names themselves.
    using compact_words::Print;
    static const std::uint64_t kX = Print("x"), kSid = Print("sid"), kEf = Print("ef"), kT = Print("t"),
                               kSy = Print("sy"), kShapes = Print("shapes"), kIt = Print("it");
    for (auto member = value.begin(), end = value.end(); member != end; ++member) {
      const std::uint64_t name = member.name_print();
      const json v = member.value();
      if (name == kX && v.is_string()) {
        found.Add("an expression is not run: the property keeps its value in the document", at);
      } else if (name == kSid && v.is_string()) {
        found.Add("a slot (\"sid\") is not filled: the property keeps its value in the document", at);
      }
      if (name == kEf || name == kT || name == kSy || !HoldsObjects(v)) continue;
      at.Push(member.key_view());
      if ((name == kShapes || name == kIt) && v.is_array()) {
        const std::size_t size = v.size();
        for (std::size_t i = 0; i < size; ++i) Item(v[i], i, at, found);
      } else {
        Walk(v, at, found);
      }
      at.Pop();
    }
  }

  void Item(const json& item, std::size_t index, Place& at, LayerFindings& found) {
    if (!item.is_object() || Hidden(item)) return;
    at.Push(index);
    const auto ty = Find(item, "ty");
    if (ty && ty->is_string()) {
      if (const char* what = UndrawnItem(ty->string_view())) found.Add(what, at);
    }
    if (const std::string mode = BlendMode(item); !mode.empty()) {
      at.Push("bm");
      found.Add(mode, at);
      at.Pop();
    }
    Walk(item, at, found);
    at.Pop();
  }

  LottieFindings warnings;
};

}  // namespace

void WarnOfUndrawnFeatures(const CompactJson& root, std::vector<LoadWarning>& warnings) {
  FeatureWalk(warnings).Run(root);
}

void WarnOfUndrawnFeatures(const OrderedJson& root, std::vector<LoadWarning>& warnings) {
  const CompactCopy compact(root);
  WarnOfUndrawnFeatures(compact.document.root(), warnings);
}

}  // namespace vexel
