// Each test below stands for a rewrite of LottieNormalise.cpp or
// LottieAssets.cpp, read where that rewrite reads and answering true
// wherever it could change the document (more often where the exact
// condition would cost a second look).
#include "LottieRewrites.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "LottieNormalise.h"

namespace vexel {
namespace {

// Whether `object` has a member among `keys` written with a fraction or an
// exponent: the pass rewrites such a member into an integer where it is a
// whole number rlottie's int holds.
bool FloatAmong(const CompactJson& object, std::initializer_list<std::string_view> keys) {
  for (auto member = object.begin(), last = object.end(); member != last; ++member) {
    if (!member.value().is_number_float()) continue;
    const std::string_view key = member.key_view();
    for (const std::string_view wanted : keys) {
      if (key == wanted) return true;
    }
  }
  return false;
}

// The composition's "ip" or "op" within float noise of a whole frame, which
// the pass snaps to it: where `number` is not null, the value is put there.
bool Snapped(const CompactJson& root, std::string_view key, double* number = nullptr) {
  const auto found = root.find(key);
  if (found == root.end() || !found->is_number_float()) return false;
  const double value = found->get<double>(), whole = std::round(value);
  if (number) *number = value;
  return value != whole && std::fabs(value - whole) <= kFrameSnap && std::fabs(whole) <= 2147483647.0;
}

// Whether rlottie, which truncates the composition's "ip" and "op" to whole
// frames, reads `number` as the frame the pass snaps it to.
bool SnapsAsTruncated(double number) { return std::trunc(number) == std::round(number); }

// As the pass tells what may hold an object: points and vertex lists, the
// bulk of a document, are arrays of numbers or of such arrays. `value` is
// an array.
bool HoldsObjects(CompactJson value) {
  for (;;) {
    if (value.empty()) return false;
    value = value.front();
    const CompactJson::value_t type = value.type();
    if (type != CompactJson::value_t::array) return type == CompactJson::value_t::object;
  }
}

// What the pass's loops rewrite may read as a loop: its pattern names
// loopOut or loopIn, in at most 400 characters.
bool MayBeLoop(std::string_view expression) {
  return expression.size() <= 400 &&
         (expression.find("loopOut") != std::string_view::npos || expression.find("loopIn") != std::string_view::npos);
}

bool WalkObject(const CompactJson& object, bool keyframe);

// A layer's keyframes and expressions, walked where the pass walks for hold
// flags and for loops: through what may hold objects, past effects ("ef"),
// layer styles ("sy") and text ("t"). `keys`: `array` is a "k" array, whose
// objects' hold flag "h" the pass reads as an integer.
bool WalkArray(const CompactJson& array, bool keys) {
  for (const CompactJson element : array) {
    const CompactJson::value_t type = element.type();
    if (type == CompactJson::value_t::object) {
      if (WalkObject(element, keys)) return true;
    } else if (type == CompactJson::value_t::array) {
      if (HoldsObjects(element) && WalkArray(element, false)) return true;
    }
  }
  return false;
}

bool WalkObject(const CompactJson& object, bool keyframe) {
  for (auto member = object.begin(), last = object.end(); member != last; ++member) {
    const CompactJson value = member.value();
    switch (value.type()) {
      case CompactJson::value_t::number_float:
        if (keyframe && member.key_view() == "h") return true;
        break;
      case CompactJson::value_t::string:
        if (member.key_view() == "x" && MayBeLoop(value.string_view())) return true;
        break;
      case CompactJson::value_t::object: {
        const std::string_view key = member.key_view();
        if (key == "t" || key == "ef" || key == "sy") break;
        if (WalkObject(value, false)) return true;
        break;
      }
      case CompactJson::value_t::array: {
        const std::string_view key = member.key_view();
        if (key == "t" || key == "ef" || key == "sy" || !HoldsObjects(value)) break;
        if (WalkArray(value, key == "k")) return true;
        break;
      }
      default: break;
    }
  }
  return false;
}

// Shape items, in a shape layer's "shapes" or a group's "it". Colours and
// closed flags are rewritten only in old exports, answered by the version.
bool Items(const CompactJson& items) {
  if (!items.is_array()) return false;
  for (const CompactJson item : items) {
    const auto ty = item.find("ty");
    if (ty == item.end() || !ty->is_string()) continue;
    const std::string_view type = ty->string_view();
    if (type == "gr") {
      const auto it = item.find("it");
      if (it != item.end() && Items(*it)) return true;
    } else if (type == "rc" || type == "el" || type == "sh") {
      if (FloatAmong(item, {"d"})) return true;
    } else if (type == "sr") {
      if (FloatAmong(item, {"sy", "d"})) return true;
    } else if (type == "tm") {
      if (FloatAmong(item, {"m"})) return true;
    } else if (type == "fl") {
      if (FloatAmong(item, {"r"})) return true;
    } else if (type == "st") {
      if (FloatAmong(item, {"lc", "lj"})) return true;
    } else if (type == "gf" || type == "gs") {
      if (type == "gf" ? FloatAmong(item, {"r", "t"}) : FloatAmong(item, {"lc", "lj", "t"})) return true;
      const auto gradient = item.find("g");
      if (gradient != item.end() && FloatAmong(*gradient, {"p"})) return true;
    }
  }
  return false;
}

// `keyframes`: with the walk for hold flags and loops.
bool Layers(const CompactJson& layers, bool keyframes) {
  if (!layers.is_array()) return false;
  for (const CompactJson layer : layers) {
    if (!layer.is_object()) continue;
    if (FloatAmong(layer, {"ty", "ind", "ddd", "parent", "bm", "w", "h", "sw", "sh", "tt", "ao"})) return true;
    const auto ty = layer.find("ty");
    if (ty != layer.end() && ty->is_number_integer() && ty->get<std::int64_t>() == 4) {
      const auto shapes = layer.find("shapes");
      if (shapes != layer.end() && Items(*shapes)) return true;
    }
    if (keyframes && WalkObject(layer, false)) return true;
  }
  return false;
}

// Whether the text may hold what the walk for hold flags and loops looks
// for: "loopOut" or "loopIn", or a member "h" whose number has a fraction or
// an exponent, or more digits than an integer holds. A \u escape could spell
// a letter of these unseen: one that may is taken as a find.
bool MayHoldKeyframeRewrites(std::string_view text) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const auto next = [&](const char* from, char c) {
    return static_cast<const char*>(std::memchr(from, c, std::size_t(end - from)));
  };
  for (const char* at = begin; at < end && (at = next(at, '\\')); at += 2) {
    if (end - at < 2) return true;
    if (at[1] != 'u') continue;
    if (end - at < 6) return true;
    if (at[2] != '0' || at[3] != '0') continue;  // no ASCII letter
    const char hex[3] = {char(std::tolower(static_cast<unsigned char>(at[4]))),
                         char(std::tolower(static_cast<unsigned char>(at[5]))), 0};
    // h, l, o, p, O, u, t, I, n
    for (const char* letter : {"68", "6c", "6f", "70", "4f", "75", "74", "49", "6e"}) {
      if (hex[0] == letter[0] && hex[1] == letter[1]) return true;
    }
  }
  for (const char* at = begin; at < end && (at = next(at, 'l')); ++at) {
    const std::string_view rest(at, std::size_t(end - at));
    if (rest.substr(0, 7) == "loopOut" || rest.substr(0, 6) == "loopIn") return true;
  }
  const auto space = [&](const char* at) {
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r')) ++at;
    return at;
  };
  for (const char* at = begin; at < end && (at = next(at, 'h')); ++at) {
    if (at == begin || at[-1] != '"' || end - at < 2 || at[1] != '"') continue;
    const char* value = space(at + 2);
    if (value == end || *value != ':') continue;
    value = space(value + 1);
    int digits = 0;
    for (; value < end && (std::isdigit(static_cast<unsigned char>(*value)) || *value == '-'); ++value) ++digits;
    if (digits >= 19 || (value < end && (*value == '.' || *value == 'e' || *value == 'E'))) return true;
  }
  return false;
}

// Every test but the walk for hold flags and loops, which `keyframes` adds;
// with `noise`, "ip" and "op" snapped as rlottie reads them anyway pass.
bool Check(const CompactJson& root, bool keyframes, bool noise = false) {
  if (!root.is_object()) return true;  // the pass's and the header's own refusals
  const auto v = root.find("v");
  if (v == root.end()) return true;  // supplied
  if (v->is_string()) {
    const std::string_view version = v->string_view();
    // Colours before 4.1.9, closed flags before 4.4.18.
    if (version.empty() || LottieVersionOlderThan(version, {4, 1, 9}) || LottieVersionOlderThan(version, {4, 4, 18})) return true;
  }
  if (FloatAmong(root, {"w", "h"})) return true;
  for (const char* key : {"ip", "op"}) {
    double number = 0;
    if (Snapped(root, key, &number) && !(noise && SnapsAsTruncated(number))) return true;
  }
  if (const auto assets = root.find("assets"); assets != root.end()) {
    if (!assets->is_array()) return true;  // refused by the guard
    for (const CompactJson asset : *assets) {
      // The guard refuses an asset that is no object, and reads, embeds,
      // refuses or drops whatever one names by "p".
      if (!asset.is_object() || asset.contains("p")) return true;
      if (FloatAmong(asset, {"w", "h", "e", "id"})) return true;
      if (const auto layers = asset.find("layers"); layers != asset.end() && Layers(*layers, keyframes)) return true;
    }
  }
  const auto layers = root.find("layers");
  return layers != root.end() && Layers(*layers, keyframes);
}

}  // namespace

bool LottieMayNeedRewriting(const CompactJson& root) { return Check(root, true); }

bool LottieMayNeedRewriting(const CompactDocument& document) {
  return Check(document.root(), false) || (MayHoldKeyframeRewrites(document.text()) && Check(document.root(), true));
}

bool LottieMayNeedRewritingBeyondNoise(const CompactDocument& document, std::vector<LoadWarning>& notes) {
  const CompactJson root = document.root();
  if (Check(root, false, true) || (MayHoldKeyframeRewrites(document.text()) && Check(root, true, true))) return true;
  for (const char* key : {"ip", "op"}) {
    double number = 0;
    if (!Snapped(root, key, &number)) continue;
    // Worded as the pass words it, numbers as nlohmann writes them.
    const nlohmann::json was = number, whole = std::int64_t(std::round(number));
    notes.push_back({std::string("/") + key, was.dump() + " counts as frame " + whole.dump() +
                                                 ": float noise of a whole frame",
                     LoadWarning::Kind::kNote});
  }
  return false;
}

}  // namespace vexel
