#pragma once
// Parses one JSON document under the engine's limits, in time linear in its
// size, and places a failure by line and column.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace vexel {

struct JsonLimits {
  std::size_t maxBytes = 64u << 20;
  int maxDepth = 32;               // arrays and objects inside one another
  std::size_t maxValues = 2000000;  // every number, string, array, object, ... counts one
};

struct JsonFailure {
  enum class Kind { kNone, kMalformed, kTooLarge } kind = Kind::kNone;
  std::string message;
  std::int64_t line = 0;  // 1-based; 0 where the failure has no place in the text
  std::int64_t column = 0;
};

// Parses `text` into `document`: exactly one JSON value, with nothing but
// white space after it. Never throws; on failure `document` is unspecified.
JsonFailure ParseJsonDocument(const std::string& text, nlohmann::json& document, const JsonLimits& limits = {});

}  // namespace vexel
