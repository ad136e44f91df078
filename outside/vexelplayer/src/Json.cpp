#include "Json.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

namespace vexel {
namespace {

// 1-based line and column (in bytes) of `offset` in `text`.
void Place(const std::string& text, std::size_t offset, JsonFailure& failure) {
  offset = std::min(offset, text.size());
  const auto at = text.begin() + std::ptrdiff_t(offset);
  failure.line = 1 + std::count(text.begin(), at, '\n');
  const auto lineStart = std::find(std::make_reverse_iterator(at), text.rend(), '\n').base();
  failure.column = 1 + (at - lineStart);
}

// Builds the document through nlohmann's own DOM builder while it counts
// values, depth and members; refusing there keeps the parse a single linear pass.
template <typename json>
class LimitedBuilder {
 public:
  LimitedBuilder(json& document, const JsonLimits& limits, DuplicateMembers* duplicates)
      : builder(document, false), limits(limits), duplicates(duplicates) {}

  bool null() { return Value() && builder.null(); }
  bool boolean(bool value) { return Value() && builder.boolean(value); }
  bool number_integer(typename json::number_integer_t value) { return Value() && builder.number_integer(value); }
  bool number_unsigned(typename json::number_unsigned_t value) { return Value() && builder.number_unsigned(value); }
  bool number_float(typename json::number_float_t value, const typename json::string_t& text) {
    return Value() && builder.number_float(value, text);
  }
  bool string(typename json::string_t& value) { return Value() && builder.string(value); }
  bool binary(typename json::binary_t& value) { return Value() && builder.binary(value); }
  bool start_object(std::size_t size) { return Open(0) && builder.start_object(size); }
  bool key(typename json::string_t& value) {
    if (++members.back() > limits.maxMembers) {
      failure.kind = JsonFailure::Kind::kTooLarge;
      failure.message = "an object has more than " + std::to_string(limits.maxMembers) + " members";
      return false;
    }
    if (duplicates) Named(value);
    return builder.key(value);
  }
  bool end_object() {
    members.pop_back();
    return builder.end_object();
  }
  bool start_array(std::size_t size) { return Open(kArray) && builder.start_array(size); }
  bool end_array() {
    members.pop_back();
    return builder.end_array();
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    failure.kind = JsonFailure::Kind::kSyntax;
    // The library's text starts with its own tag and place; the line and
    // column are given apart.
    const char* what = error.what();
    const char* column = std::strstr(what, "column ");
    const char* detail = column ? std::strstr(column, ": ") : nullptr;
    failure.message = std::string("not JSON: ") + (detail ? detail + 2 : what);
    errorOffset = position == 0 ? 0 : position - 1;
    placed = true;
    return false;
  }

  JsonFailure failure;
  bool placed = false;          // whether the failure has a place in the text
  std::size_t errorOffset = 0;  // the byte the parser failed at

 private:
  bool Value() {
    if (duplicates && !members.empty() && members.back() == kArray) ++places[members.size() - 1].elements;
    if (++values <= limits.maxValues) return true;
    failure.kind = JsonFailure::Kind::kTooLarge;
    failure.message = "the movie holds more than " + std::to_string(limits.maxValues) + " JSON values";
    return false;
  }
  // Each open object counts its members; an array holds kArray.
  static constexpr std::size_t kArray = std::size_t(-1);

  bool Open(std::size_t kind) {
    if (!Value()) return false;
    members.push_back(kind);
    if (duplicates) Entered();
    if (members.size() <= std::size_t(limits.maxDepth)) return true;
    failure.kind = JsonFailure::Kind::kTooDeep;
    failure.message = "the movie nests deeper than " + std::to_string(limits.maxDepth) + " levels";
    return false;
  }

  // Where each open object or array stands, for the pointers of duplicate
  // members: an object's keys so far and the last of them, an array's
  // elements so far. Kept by depth and reused.
  struct Place {
    std::unordered_set<std::string> keys;
    std::string key;
    std::size_t elements = 0;
  };

  void Entered() {
    if (places.size() < members.size()) places.emplace_back();
    Place& place = places[members.size() - 1];
    // Clearing costs the table's size: a large one from an earlier object goes.
    if (place.keys.bucket_count() > 1024) place.keys = {};
    place.keys.clear();
    place.key.clear();
    place.elements = 0;
  }

  void Named(const std::string& key) {
    Place& place = places[members.size() - 1];
    if (!place.keys.insert(key).second && duplicates->count++ < DuplicateMembers::kKept) {
      std::string pointer;
      for (std::size_t i = 0; i + 1 < members.size(); ++i) {
        pointer += "/" + (members[i] == kArray ? std::to_string(places[i].elements - 1) : PointerToken(places[i].key));
      }
      duplicates->first.push_back(pointer + "/" + PointerToken(key));
    }
    place.key = key;
  }

  nlohmann::detail::json_sax_dom_parser<json> builder;
  const JsonLimits& limits;
  DuplicateMembers* duplicates;
  std::size_t values = 0;
  std::vector<std::size_t> members;  // one entry per open object or array
  std::vector<Place> places;         // with duplicates: one per open object or array, and more kept for reuse
};

}  // namespace

std::string PointerToken(const std::string& key) {
  std::string token;
  token.reserve(key.size());
  for (const char c : key) {
    if (c == '~') {
      token += "~0";
    } else if (c == '/') {
      token += "~1";
    } else {
      token += c;
    }
  }
  return token;
}

template <typename Json>
JsonFailure ParseJsonDocument(const std::string& text, Json& document, const JsonLimits& limits,
                              DuplicateMembers* duplicates) {
  JsonFailure failure;
  if (text.size() > limits.maxBytes) {
    failure.kind = JsonFailure::Kind::kTooLarge;
    failure.message = "the movie is larger than " + std::to_string(limits.maxBytes >> 20) + " MiB";
    return failure;
  }
  // The library's reader ends the text at a NUL byte; JSON has none outside
  // escapes, so one means content the parser would silently drop.
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    failure.kind = JsonFailure::Kind::kSyntax;
    failure.message = "not JSON: a NUL byte";
    Place(text, nul, failure);
    return failure;
  }
  document = Json();
  LimitedBuilder<Json> builder(document, limits, duplicates);
  try {
    if (Json::sax_parse(text, &builder, Json::input_format_t::json, true)) return failure;
  } catch (const std::bad_alloc&) {
    failure.kind = JsonFailure::Kind::kTooLarge;
    failure.message = "the movie does not fit in memory";
    return failure;
  }
  failure = builder.failure;
  if (failure.kind == JsonFailure::Kind::kNone) {
    failure.kind = JsonFailure::Kind::kSyntax;
    failure.message = "not JSON";
  }
  if (builder.placed) Place(text, builder.errorOffset, failure);
  return failure;
}

template JsonFailure ParseJsonDocument(const std::string&, nlohmann::json&, const JsonLimits&, DuplicateMembers*);
template JsonFailure ParseJsonDocument(const std::string&, nlohmann::ordered_json&, const JsonLimits&,
                                       DuplicateMembers*);

}  // namespace vexel
