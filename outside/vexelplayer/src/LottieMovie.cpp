#include "LottieMovie.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>
#include <rlottie.h>

#include "Beside.h"
#include "CompactJson.h"
#include "Dialect.h"
#include "Json.h"
#include "LottieAssets.h"
#include "LottieBudget.h"
#include "LottieEvents.h"
#include "LottieFeatures.h"
#include "LottieNormalise.h"
#include "LottieRefusal.h"
#include "LottieRewrites.h"

namespace vexel {

std::atomic<bool> gLottieBudgetEnforced{true};

namespace {

[[noreturn]] void Refuse(LoadError error, const std::string& message) { RefuseLottie(error, message); }

// The checks below read a document either as the compact reader holds it
// (CompactJson) or as the full reader builds it (OrderedJson, where the
// document is rewritten first): these read a string and a member's name of
// either without a copy.
std::string_view StringOf(const OrderedJson& value) { return value.get_ref<const std::string&>(); }
std::string_view StringOf(const CompactJson& value) { return value.string_view(); }
const std::string& NameOf(const OrderedJson::const_iterator& member) { return member.key(); }
std::string_view NameOf(const CompactJson::const_iterator& member) { return member.key_view(); }

// Whether `value` is an object of Lottie type `type` ("ty").
template <typename json>
bool TypeIs(const json& value, const char* type) {
  if (!value.is_object()) return false;
  const auto ty = value.find("ty");
  return ty != value.end() && ty->is_string() && StringOf(*ty) == type;
}

// The document's shape as the parser found it, checked before rlottie sees
// it: rlottie has had memory faults on malformed input.
template <typename json>
class Validator {
 public:
  void Walk(const json& value, double repeated) {
    ++values;
    switch (value.type()) {
      case json::value_t::object: WalkObject(value, repeated); break;
      case json::value_t::array:
        for (std::size_t i = 0; i < value.size(); ++i) {
          if (Skipped(value[i])) continue;
          Within([i] { return std::to_string(i); }, [&] { Walk(value[i], repeated); });
        }
        break;
      case json::value_t::number_float:
      case json::value_t::number_integer:
      case json::value_t::number_unsigned: CheckNumber(value.template get<double>()); break;
      default: break;
    }
  }

 private:
  void WalkObject(const json& object, double repeated) {
    // The members these checks read, found in one pass.
    std::string_view type;
    auto items = object.end(), shapes = object.end(), layers = object.end();
    for (auto member = object.begin(); member != object.end(); ++member) {
      switch (Named(member)) {
        case Name::kTy:
          if (member.value().is_string()) type = StringOf(member.value());
          break;
        case Name::kIt: items = member; break;
        case Name::kShapes: shapes = member; break;
        case Name::kLayers: layers = member; break;
        case Name::kOther: break;
      }
    }
    if (type == "rp" && Largest(object, "c") > kMaxRepeaterCopies) {
      Refuse(LoadError::kOutOfRange, "a repeater makes more than " + LimitText(kMaxRepeaterCopies) + " copies");
    }
    if (type == "sr" && Largest(object, "pt") > kMaxStarPoints) {
      Refuse(LoadError::kOutOfRange, "a star has more than " + LimitText(kMaxStarPoints) + " points");
    }
    // A repeater copies the items of its group (or layer) before it, groups
    // and their repeaters included: the copies multiply down the tree.
    for (const auto& found : {items, shapes}) {
      if (found == object.end() || !found.value().is_array()) continue;
      for (const json& item : found.value()) {
        if (!TypeIs(item, "rp")) continue;
        repeated *= std::max(std::min(Largest(item, "c"), kMaxRepeaterCopies), 1.0);
      }
    }
    if (repeated > kMaxRepeatedCopies) {
      Refuse(LoadError::kOutOfRange, "nested repeaters make more than " + LimitText(kMaxRepeatedCopies) + " copies");
    }
    if (layers != object.end() && layers.value().is_array()) {
      layerCount += layers.value().size();
      if (layerCount > kMaxLottieLayers) {
        Refuse(LoadError::kOutOfRange, "more than " + std::to_string(kMaxLottieLayers) + " layers");
      }
    }
    for (auto member = object.begin(); member != object.end(); ++member) {
      if (Skipped(member.value())) continue;
      Within([&] { return std::string(NameOf(member)); }, [&] { Walk(member.value(), repeated); });
    }
  }

  enum class Name { kTy, kIt, kShapes, kLayers, kOther };
  // Which of the names these checks read `member` has: the compact
  // document's by their prints, which for names this short are the names.
  static Name Named(const typename json::const_iterator& member) {
    if constexpr (std::is_same_v<json, CompactJson>) {
      static const std::uint64_t ty = compact_words::Print("ty"), it = compact_words::Print("it"),
                                 shapes = compact_words::Print("shapes"), layers = compact_words::Print("layers");
      const std::uint64_t print = member.name_print();
      return print == ty ? Name::kTy : print == it ? Name::kIt : print == shapes ? Name::kShapes
                                    : print == layers ? Name::kLayers : Name::kOther;
    } else {
      const std::string& name = member.key();
      return name == "ty" ? Name::kTy : name == "it" ? Name::kIt : name == "shapes" ? Name::kShapes
                          : name == "layers" ? Name::kLayers : Name::kOther;
    }
  }

  // Whether `value` needs no walk: the reader vouched for its numbers and it
  // holds no object (the document's values are then counted by the reader).
  bool Skipped(const json& value) const {
    if constexpr (std::is_same_v<json, CompactJson>) {
      return numbersChecked && !value.is_object() && !value.holds_containers();
    } else {
      return false;
    }
  }

  // The largest value of the property object[key], static or keyframed, 0
  // if none: every number under it but keyframe times and easing handles.
  static double Largest(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) return 0;
    double largest = 0;
    LargestUnder(*found, largest);
    return largest;
  }
  // Depth-first: the reader bounds the depth.
  static void LargestUnder(const json& v, double& largest) {
    if (v.is_number()) {
      largest = std::max(largest, std::fabs(v.template get<double>()));
    } else if (v.is_array()) {
      for (const json& child : v) LargestUnder(child, largest);
    } else if (v.is_object()) {
      for (auto member = v.begin(); member != v.end(); ++member) {
        const auto name = NameOf(member);
        if (name != "t" && name != "i" && name != "o") LargestUnder(member.value(), largest);
      }
    }
  }

  static void CheckNumber(double number) {
    if (!std::isfinite(number)) Refuse(LoadError::kOutOfRange, "a number is not finite");
    if (std::fabs(number) > kMaxLottieMagnitude) {
      Refuse(LoadError::kOutOfRange, "a number is beyond +-" + LimitText(kMaxLottieMagnitude));
    }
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
  // The reader found every number finite and within the limit: what holds no
  // object is not walked (nor counted).
  bool numbersChecked = false;

 private:
  std::size_t layerCount = 0;
};

template <typename json>
json Required(const json& root, const char* key) {
  const auto found = root.find(key);
  if (found == root.end()) Refuse(LoadError::kMalformed, std::string("a Lottie document needs \"") + key + "\"");
  return *found;
}
// The full reader's member, by reference: a copy of it would copy all under it.
const OrderedJson& Required(const OrderedJson& root, const char* key) {
  const auto found = root.find(key);
  if (found == root.end()) Refuse(LoadError::kMalformed, std::string("a Lottie document needs \"") + key + "\"");
  return *found;
}

template <typename json>
double RequiredNumber(const json& root, const char* key) {
  const auto& value = Required(root, key);
  if (!value.is_number()) Refuse(LoadError::kMalformed, std::string("\"") + key + "\" must be a number");
  const double number = value.template get<double>();
  if (!std::isfinite(number)) Refuse(LoadError::kOutOfRange, std::string("\"") + key + "\" must be finite");
  return number;
}

template <typename json>
std::int32_t StageSide(const json& root, const char* key) {
  const auto& value = Required(root, key);
  if (!value.is_number_integer()) Refuse(LoadError::kMalformed, std::string("\"") + key + "\" must be an integer");
  const std::int64_t side = value.template get<std::int64_t>();
  if (side < 1 || side > kLottieLimits.maxSide) {
    Refuse(LoadError::kOutOfRange, std::string("\"") + key + "\" is " + std::to_string(side) + ", outside 1 to " +
                                       std::to_string(kLottieLimits.maxSide));
  }
  return std::int32_t(side);
}

// What the checks found of a document.
struct Checked {
  std::int32_t width = 0, height = 0;
  double rate = 0;
  std::int64_t count = 0;
  std::string name;
  LottieMeasures measures;
  std::string canonical;  // a rewritten document written out, which its reading views
};

// The header's checks: the stage, the rate and the frames.
template <typename json>
void CheckHeader(const json& root, Checked& checked) {
  if (!Required(root, "v").is_string()) Refuse(LoadError::kMalformed, "\"v\" must be a version string");
  if (!Required(root, "layers").is_array()) Refuse(LoadError::kMalformed, "\"layers\" must be an array");
  const std::int32_t width = checked.width = StageSide(root, "w");
  const std::int32_t height = checked.height = StageSide(root, "h");
  if (const std::string refused = StageAreaRefusal(width, height, kLottieLimits); !refused.empty()) {
    Refuse(LoadError::kOutOfRange, refused);
  }
  const double rate = checked.rate = NearestThousandthRate(RequiredNumber(root, "fr"));
  if (!(rate >= kMinFrameRate && rate <= kMaxFrameRate)) {
    Refuse(LoadError::kOutOfRange,
           "\"fr\" must lie between " + LimitText(kMinFrameRate) + " and " + LimitText(kMaxFrameRate));
  }
  const double ip = RequiredNumber(root, "ip"), op = RequiredNumber(root, "op");
  if (!(ip < op)) Refuse(LoadError::kOutOfRange, "\"ip\" must come before \"op\"");
  if (std::fabs(ip) > kMaxFrameCount || std::fabs(op) > kMaxFrameCount) {
    Refuse(LoadError::kOutOfRange, "\"ip\" and \"op\" must lie within +-" + std::to_string(kMaxFrameCount));
  }
  // rlottie counts whole frames from ip to op.
  const std::int64_t count = checked.count = std::int64_t(op) - std::int64_t(ip);
  if (count < 1 || count > kMaxFrameCount) {
    Refuse(LoadError::kOutOfRange, "\"op\" - \"ip\" makes " + std::to_string(count) + " frames, outside 1 to " +
                                       std::to_string(kMaxFrameCount));
  }
}

// The checks after the validation, on the document as rlottie will read it
// (its pictures guarded: `pictures`, `assetFindings`): what is not drawn,
// the name, and the budget.
//
// Both only read the document: the warnings are found on a thread of their
// own while this one measures the budget, the longer of the two.
void CheckContent(const CompactJson& root, const std::vector<LottiePicture>& pictures,
                  std::vector<LoadWarning>&& assetFindings, std::size_t textBytes, std::size_t values,
                  std::vector<LoadWarning>& findings, Checked& checked) {
  std::vector<LoadWarning> undrawn;
  {
    Beside warnings([&] { WarnOfUndrawnFeatures(root, undrawn); });
    const auto nm = root.find("nm");
    if (nm != root.end() && nm->is_string()) checked.name = nm->get<std::string>();
    // rlottie instantiates no more than the budget allows.
    try {
      checked.measures = MeasureLottie(root, pictures, textBytes, values);
    } catch (const LottieRefusal&) {
      if (gLottieBudgetEnforced.load()) throw;
      checked.measures.maxRenderPixels = kMaxUnbudgetedRenderPixels;  // rlottie's own defences alone, for their tests
    }
    warnings.Join();
  }
  findings.insert(findings.end(), std::make_move_iterator(undrawn.begin()), std::make_move_iterator(undrawn.end()));
  findings.insert(findings.end(), std::make_move_iterator(assetFindings.begin()),
                  std::make_move_iterator(assetFindings.end()));
}

// A document the pass rewrites, read by the full reader: rewritten, checked,
// its pictures guarded, and written out again (one value per key, no
// comments, as validated), which `document` reads for the checks that
// follow and for rlottie.
Checked CheckRewritten(OrderedJson& root, const DuplicateMembers& duplicates, std::size_t textBytes,
                       const PictureSource& source, std::vector<LoadWarning>& findings, CompactDocument& document) {
  Checked checked;
  NormaliseLottie(root, duplicates, findings);  // first: the header's checks see what rlottie will read
  CheckHeader(root, checked);
  Validator<OrderedJson> validator;
  validator.Walk(root, 1);
  // rlottie reads no file.
  std::vector<LoadWarning> assetFindings;
  const std::vector<LottiePicture> pictures = GuardLottieAssets(root, source, assetFindings);
  try {
    checked.canonical = root.dump();
  } catch (const OrderedJson::exception&) {
    Refuse(LoadError::kMalformed, "the document's text is not UTF-8");
  }
  root = nullptr;
  if (document.Read(checked.canonical, kNoJsonLimits) != CompactRead::kRead) {
    // The one limit of the compact reading beyond the full reader's.
    Refuse(LoadError::kOutOfRange, "the document names more than 65535 different members");
  }
  CheckContent(document.root(), pictures, std::move(assetFindings), textBytes, validator.values, findings, checked);
  return checked;
}

// A document as the compact reader read it (strict JSON, no member named
// twice), checked as it is read when the pass and the asset guard would
// rewrite nothing of it: rlottie then reads its text as written. False, with
// nothing found, where they would: the full reader's path takes it.
bool CheckInPlace(const CompactDocument& document, std::size_t textBytes, std::vector<LoadWarning>& findings,
                  Checked& checked) {
  const CompactJson root = document.root();
  std::vector<LoadWarning> notes;
  if (!root.is_object() || LottieMayNeedRewritingBeyondNoise(document, notes)) return false;
  // With float noise in "ip" or "op", which the header reads as written and
  // the pass would snap, a refused header is worded as the pass's document
  // says it.
  const bool noisy = !notes.empty();
  findings = std::move(notes);
  try {
    CheckHeader(root, checked);
  } catch (const LottieRefusal&) {
    if (noisy) return false;
    throw;
  }
  Validator<CompactJson> validator;
  validator.numbersChecked = document.largestMagnitude() <= kMaxLottieMagnitude;
  // What the walk refuses beyond the numbers needs a repeater or a star, or
  // more layers than the limit all told: without those, no walk.
  const bool walk = !validator.numbersChecked || document.MayHoldString("rp") || document.MayHoldString("sr") ||
                    document.ArrayElementsNamed("layers") > kMaxLottieLayers;
  if (walk) validator.Walk(root, 1);
  CheckContent(root, {}, {}, textBytes, document.values(), findings, checked);
  return true;
}

// rlottie's model of the checked document, built from its compact reading
// (emptied; its text must live until this returns): no second parse of the
// text, and the reading's memory given back as the model grows.
void Play(Checked&& checked, CompactDocument& document, Movie& movie) {
  auto lottie = std::make_shared<LottieMovie>();
  lottie->maxRenderPixels = checked.measures.maxRenderPixels;
  lottie->animation = LoadLottieFromDocument(document);
  if (!lottie->animation) Refuse(LoadError::kMalformed, "rlottie cannot play this animation");
  std::size_t seenWidth = 0, seenHeight = 0;
  lottie->animation->size(seenWidth, seenHeight);
  if (seenWidth != std::size_t(checked.width) || seenHeight != std::size_t(checked.height) ||
      lottie->animation->totalFrame() != std::size_t(checked.count)) {
    Refuse(LoadError::kMalformed, "rlottie reads this animation differently from its declared size and frames");
  }
  movie = Movie();
  movie.width = checked.width;
  movie.height = checked.height;
  movie.frameRate = checked.rate;
  movie.frameCount = std::int32_t(checked.count);
  movie.lottie = std::move(lottie);
  movie.name = std::move(checked.name);
}

}  // namespace

LottieMovie::LottieMovie() = default;
LottieMovie::~LottieMovie() = default;

LoadResult LoadLottie(std::string text, Movie& movie, const PictureSource& pictures) {
  CompactDocument document;
  document.Read(text, kLottieLimits.json);
  return LoadLottie(std::move(text), document, movie, pictures);
}

LoadResult LoadLottie(std::string text, CompactDocument& read, Movie& movie, const PictureSource& pictures) {
  LoadResult result;
  try {
    std::vector<LoadWarning> findings;
    Checked checked;
    // Emptied on every way out, and by rlottie's reading of it.
    struct Cleared {
      CompactDocument& document;
      ~Cleared() { document.Clear(); }
    } cleared{read};
    const bool checkedInPlace = !read.root().is_null() && read.text().data() == text.data() &&
                                CheckInPlace(read, text.size(), findings, checked);
    if (!checkedInPlace) {
      read.Clear();
      // The document lives in an arena and goes, with it, before rlottie
      // reads: rlottie's model is not built beside it or in its leftovers.
      JsonArena arena;
      OrderedJson root;
      DuplicateMembers duplicates;
      const JsonFailure parsed = ParseJsonDocument(text, root, kLottieLimits.json, &duplicates);
      if (parsed.kind == JsonFailure::Kind::kSyntax) {
        result.error = LoadError::kMalformed;
        result.reason = parsed.message;
        result.line = parsed.line;
        result.column = parsed.column;
        result.message = result.reason + PlaceText(result.line, result.column);
        return result;
      }
      if (parsed.kind == JsonFailure::Kind::kTooDeep) Refuse(LoadError::kMalformed, parsed.message);
      if (parsed.kind == JsonFailure::Kind::kTooLarge) Refuse(LoadError::kOutOfRange, parsed.message);
      const std::size_t textBytes = text.size();
      std::string().swap(text);  // parsed: the document holds all of it
      checked = CheckRewritten(root, duplicates, textBytes, pictures, findings, read);
    }
    Play(std::move(checked), read, movie);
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
  return result;
}

}  // namespace vexel
