// Each rewrite follows what rlottie's parser (src/lottie/lottieparser.cpp)
// reads, and what the exporters wrote as lottie-web, the reference player,
// reads it (its data manager's version checks).
#include "LottieNormalise.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "LottieFindings.h"

namespace vexel {
namespace {

using json = OrderedJson;

// Whether exporter version `version` ("4.1.8") is below `minimum`, decided
// part by part as lottie-web decides it: a part that is not a number decides
// nothing, and a version equal to the minimum or undecided is not below it.
bool OlderThan(const std::string& version, const std::array<double, 3>& minimum) {
  std::size_t at = 0;
  for (const double wanted : minimum) {
    if (at > version.size()) return false;
    std::size_t end = version.find('.', at);
    if (end == std::string::npos) end = version.size();
    const std::string part = version.substr(at, end - at);
    at = end + 1;
    if (part.find_first_not_of("0123456789") != std::string::npos) continue;
    const double found = part.empty() ? 0 : std::strtod(part.c_str(), nullptr);
    if (found != wanted) return found < wanted;
  }
  return false;
}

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
      oldColours = OlderThan(version, {4, 1, 9});
      oldClosedFlags = OlderThan(version, {4, 4, 18});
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

  LottieFindings changes;
  bool oldColours = false;
  bool oldClosedFlags = false;
};

}  // namespace

void NormaliseLottie(json& root, const DuplicateMembers& duplicates, std::vector<LoadWarning>& notes) {
  Normaliser(notes).Run(root, duplicates);
}

}  // namespace vexel
