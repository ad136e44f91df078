#pragma once
// Parses one JSON document under the engine's limits, in time linear in its
// size, through nlohmann's SAX interface with a builder of its own, and
// places a failure by line and column and says what was expected there.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexel {

struct JsonLimits {
  std::size_t maxBytes = 64u << 20;
  int maxDepth = 32;                // arrays and objects inside one another
  std::size_t maxValues = 2000000;  // every number, string, array, object, ... counts one
  std::size_t maxMembers = std::numeric_limits<std::size_t>::max();  // of one object
};

struct JsonFailure {
  // kSyntax: not one JSON document (with its place); kTooDeep and kTooLarge:
  // JSON beyond the limits.
  enum class Kind { kNone, kSyntax, kTooDeep, kTooLarge } kind = Kind::kNone;
  std::string message;
  std::int64_t line = 0;  // 1-based; 0 where the failure has no place in the text
  std::int64_t column = 0;
};

// Members named twice in one object: the JSON pointers of the first few,
// and how many there were.
struct DuplicateMembers {
  static constexpr std::size_t kKept = 100;
  std::vector<std::string> first;
  std::size_t count = 0;
};

// Parses `text` into `document` (nlohmann::json or nlohmann::ordered_json):
// exactly one JSON value, with nothing but white space after it. A member
// named twice in one object keeps its last value, as JSON.parse does; with
// `duplicates`, such members are listed there. Never throws; on failure
// `document` is unspecified.
template <typename Json>
JsonFailure ParseJsonDocument(const std::string& text, Json& document, const JsonLimits& limits = {},
                              DuplicateMembers* duplicates = nullptr);

extern template JsonFailure ParseJsonDocument(const std::string&, nlohmann::json&, const JsonLimits&,
                                              DuplicateMembers*);
extern template JsonFailure ParseJsonDocument(const std::string&, nlohmann::ordered_json&, const JsonLimits&,
                                              DuplicateMembers*);

// `key` as one reference token of a JSON pointer ("~" and "/" escaped).
std::string PointerToken(const std::string& key);

}  // namespace vexel
