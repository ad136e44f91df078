#include "LottieMovie.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <nlohmann/json.hpp>
#include <rlottie.h>

#include "Json.h"
#include "LottieAssets.h"
#include "LottieBudget.h"
#include "LottieFeatures.h"
#include "LottieNormalise.h"
#include "LottieRefusal.h"

namespace vexel {

std::atomic<bool> gLottieBudgetEnforced{true};

namespace {

// rlottie reads some members only after others ("ty" first): keep the
// document's order.
using json = nlohmann::ordered_json;

[[noreturn]] void Refuse(LoadError error, const std::string& message) { RefuseLottie(error, message); }

// Whether `value` is an object of Lottie type `type` ("ty").
bool TypeIs(const json& value, const char* type) {
  if (!value.is_object()) return false;
  const auto ty = value.find("ty");
  return ty != value.end() && ty->is_string() && ty->get_ref<const std::string&>() == type;
}

// The document's shape as the parser found it, checked before rlottie sees
// it: rlottie has had memory faults on malformed input.
class Validator {
 public:
  void Walk(const json& value, double repeated) {
    ++values;
    switch (value.type()) {
      case json::value_t::object: WalkObject(value, repeated); break;
      case json::value_t::array:
        for (std::size_t i = 0; i < value.size(); ++i) {
          Within([i] { return std::to_string(i); }, [&] { Walk(value[i], repeated); });
        }
        break;
      case json::value_t::number_float:
      case json::value_t::number_integer:
      case json::value_t::number_unsigned: CheckNumber(value.get<double>()); break;
      default: break;
    }
  }

 private:
  void WalkObject(const json& object, double repeated) {
    if (TypeIs(object, "rp") && Largest(object, "c") > kMaxRepeaterCopies) {
      Refuse(LoadError::kOutOfRange, "a repeater makes more than 1000 copies");
    }
    if (TypeIs(object, "sr") && Largest(object, "pt") > kMaxStarPoints) {
      Refuse(LoadError::kOutOfRange, "a star has more than 1000 points");
    }
    // A repeater copies the items of its group (or layer) before it, groups
    // and their repeaters included: the copies multiply down the tree.
    for (const char* items : {"it", "shapes"}) {
      const auto found = object.find(items);
      if (found == object.end() || !found->is_array()) continue;
      for (const json& item : *found) {
        if (!TypeIs(item, "rp")) continue;
        repeated *= std::max(std::min(Largest(item, "c"), kMaxRepeaterCopies), 1.0);
      }
    }
    if (repeated > kMaxRepeatedCopies) Refuse(LoadError::kOutOfRange, "nested repeaters make more than 100000 copies");
    if (const auto layers = object.find("layers"); layers != object.end() && layers->is_array()) {
      layerCount += layers->size();
      if (layerCount > kMaxLottieLayers) Refuse(LoadError::kOutOfRange, "more than 10000 layers");
    }
    for (auto member = object.begin(); member != object.end(); ++member) {
      Within([&] { return member.key(); }, [&] { Walk(member.value(), repeated); });
    }
  }

  // The largest value of the property object[key], static or keyframed, 0
  // if none: every number under it but keyframe times and easing handles.
  static double Largest(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) return 0;
    double largest = 0;
    std::vector<const json*> pending{&*found};
    while (!pending.empty()) {
      const json* v = pending.back();
      pending.pop_back();
      if (v->is_number()) {
        largest = std::max(largest, std::fabs(v->get<double>()));
      } else if (v->is_array()) {
        for (const json& child : *v) pending.push_back(&child);
      } else if (v->is_object()) {
        for (auto member = v->begin(); member != v->end(); ++member) {
          if (member.key() != "t" && member.key() != "i" && member.key() != "o") pending.push_back(&member.value());
        }
      }
    }
    return largest;
  }

  static void CheckNumber(double number) {
    if (!std::isfinite(number)) Refuse(LoadError::kOutOfRange, "a number is not finite");
    if (std::fabs(number) > kMaxLottieMagnitude) Refuse(LoadError::kOutOfRange, "a number is beyond +-1e7");
  }

  // Runs `walk`; a refusal from inside it learns the name of this step.
  template <typename Name, typename Walk>
  static void Within(Name&& name, Walk&& walk) {
    try {
      walk();
    } catch (LottieRefusal& refusal) {
      refusal.where = "/" + name() + refusal.where;
      throw;
    }
  }

 public:
  std::size_t values = 0;  // every value walked

 private:
  std::size_t layerCount = 0;
};

const json& Required(const json& root, const char* key) {
  const auto found = root.find(key);
  if (found == root.end()) Refuse(LoadError::kMalformed, std::string("a Lottie document needs \"") + key + "\"");
  return *found;
}

double RequiredNumber(const json& root, const char* key) {
  const json& value = Required(root, key);
  if (!value.is_number()) Refuse(LoadError::kMalformed, std::string("\"") + key + "\" must be a number");
  const double number = value.get<double>();
  if (!std::isfinite(number)) Refuse(LoadError::kOutOfRange, std::string("\"") + key + "\" must be finite");
  return number;
}

std::int32_t StageSide(const json& root, const char* key) {
  const json& value = Required(root, key);
  if (!value.is_number_integer()) Refuse(LoadError::kMalformed, std::string("\"") + key + "\" must be an integer");
  const std::int64_t side = value.get<std::int64_t>();
  if (side < 1 || side > kMaxStageSize) {
    Refuse(LoadError::kOutOfRange, std::string("\"") + key + "\" is " + std::to_string(side) + ", outside 1 to 16384");
  }
  return std::int32_t(side);
}

void Load(json& root, const DuplicateMembers& duplicates, std::size_t textBytes, const PictureSource& source,
          Movie& movie, std::vector<LoadWarning>& findings) {
  NormaliseLottie(root, duplicates, findings);  // first: the header's checks see what rlottie will read
  if (!Required(root, "v").is_string()) Refuse(LoadError::kMalformed, "\"v\" must be a version string");
  if (!Required(root, "layers").is_array()) Refuse(LoadError::kMalformed, "\"layers\" must be an array");
  const std::int32_t width = StageSide(root, "w");
  const std::int32_t height = StageSide(root, "h");
  if (std::int64_t(width) * height > kMaxLottieStagePixels) {
    Refuse(LoadError::kOutOfRange, "the stage of " + std::to_string(width) + " x " + std::to_string(height) +
                                       " pixels is larger than the limit of " + std::to_string(kMaxLottieStagePixels) +
                                       " pixels (8192 x 8192)");
  }
  const double rate = NearestThousandthRate(RequiredNumber(root, "fr"));
  if (!(rate >= kMinFrameRate && rate <= kMaxFrameRate)) {
    Refuse(LoadError::kOutOfRange, "\"fr\" must lie between 0.01 and 1000");
  }
  const double ip = RequiredNumber(root, "ip"), op = RequiredNumber(root, "op");
  if (!(ip < op)) Refuse(LoadError::kOutOfRange, "\"ip\" must come before \"op\"");
  if (std::fabs(ip) > kMaxFrameCount || std::fabs(op) > kMaxFrameCount) {
    Refuse(LoadError::kOutOfRange, "\"ip\" and \"op\" must lie within +-10000000");
  }
  // rlottie counts whole frames from ip to op.
  const std::int64_t count = std::int64_t(op) - std::int64_t(ip);
  if (count < 1 || count > kMaxFrameCount) {
    Refuse(LoadError::kOutOfRange, "\"op\" - \"ip\" makes " + std::to_string(count) + " frames, outside 1 to 10000000");
  }
  Validator validator;
  validator.Walk(root, 1);
  WarnOfUndrawnFeatures(root, findings);
  const auto nm = root.find("nm");
  std::string name = nm != root.end() && nm->is_string() ? nm->get<std::string>() : "";
  // rlottie reads no file and instantiates no more than the budget allows.
  const std::vector<LottiePicture> pictures = GuardLottieAssets(root, source, findings);
  LottieMeasures measures;
  try {
    measures = MeasureLottie(root, pictures, textBytes, validator.values);
  } catch (const LottieRefusal&) {
    if (gLottieBudgetEnforced.load()) throw;
    measures.maxRenderPixels = kMaxUnbudgetedRenderPixels;  // rlottie's own defences alone, for their tests
  }

  // rlottie reads the document as validated: one value per key, no comments.
  std::string canonical;
  try {
    canonical = root.dump();
  } catch (const json::exception&) {
    Refuse(LoadError::kMalformed, "the document's text is not UTF-8");
  }
  root = json();
  auto lottie = std::make_shared<LottieMovie>();
  lottie->maxRenderPixels = measures.maxRenderPixels;
  lottie->animation = rlottie::Animation::loadFromData(std::move(canonical), "", "", false);
  if (!lottie->animation) Refuse(LoadError::kMalformed, "rlottie cannot play this animation");
  std::size_t seenWidth = 0, seenHeight = 0;
  lottie->animation->size(seenWidth, seenHeight);
  if (seenWidth != std::size_t(width) || seenHeight != std::size_t(height) ||
      lottie->animation->totalFrame() != std::size_t(count)) {
    Refuse(LoadError::kMalformed, "rlottie reads this animation differently from its declared size and frames");
  }
  movie = Movie();
  movie.width = width;
  movie.height = height;
  movie.frameRate = rate;
  movie.frameCount = std::int32_t(count);
  movie.lottie = std::move(lottie);
  movie.name = std::move(name);
}

}  // namespace

LottieMovie::LottieMovie() = default;
LottieMovie::~LottieMovie() = default;

bool LoadIfLottie(const std::string& text, Movie& movie, LoadResult& result, const PictureSource& pictures) {
  if (text.find("\"layers\"") == std::string::npos) return false;
  try {
    // Every value costs memory and an ordered object looks its keys up one by
    // one: the parse bounds depth, values and members as it goes.
    json root;
    DuplicateMembers duplicates;
    const JsonFailure parsed = ParseJsonDocument(
        text, root, JsonLimits{kMaxFileBytes, kMaxLottieNesting, kMaxLottieValues, kMaxLottieKeys}, &duplicates);
    if (parsed.kind == JsonFailure::Kind::kSyntax) return false;  // not JSON: the VXM reader says why
    if (parsed.kind == JsonFailure::Kind::kTooDeep) Refuse(LoadError::kMalformed, parsed.message);
    if (parsed.kind == JsonFailure::Kind::kTooLarge) Refuse(LoadError::kOutOfRange, parsed.message);
    if (!root.is_object() || root.contains("format") || !root.contains("layers")) return false;
    std::vector<LoadWarning> findings;
    Load(root, duplicates, text.size(), pictures, movie, findings);
    result = {};
    result.warnings = std::move(findings);
  } catch (const LottieRefusal& refusal) {
    result = {};
    result.error = refusal.error;
    result.where = refusal.where;
    result.reason = "Lottie: " + refusal.message;
    result.message = result.reason + (refusal.where.empty() ? "" : " (at " + refusal.where + ")");
  } catch (const std::bad_alloc&) {
    result = {};
    result.error = LoadError::kOutOfRange;
    result.message = result.reason = "Lottie: the document does not fit in memory";
  } catch (const std::exception& e) {
    result = {};
    result.error = LoadError::kMalformed;
    result.message = result.reason = std::string("Lottie: ") + e.what();
  }
  return true;
}

}  // namespace vexel
