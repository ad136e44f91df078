#include "Json.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vexel {
namespace {

using nlohmann::json;

// 1-based line and column (in bytes) of `offset` in `text`.
void Place(const std::string& text, std::size_t offset, JsonFailure& failure) {
  offset = std::min(offset, text.size());
  const auto at = text.begin() + std::ptrdiff_t(offset);
  failure.line = 1 + std::count(text.begin(), at, '\n');
  const auto lineStart = std::find(std::make_reverse_iterator(at), text.rend(), '\n').base();
  failure.column = 1 + (at - lineStart);
}

// Builds the document through nlohmann's own DOM builder while it counts
// values and depth; refusing there keeps the parse a single linear pass.
class LimitedBuilder {
 public:
  LimitedBuilder(json& document, const JsonLimits& limits) : builder(document, false), limits(limits) {}

  bool null() { return Value() && builder.null(); }
  bool boolean(bool value) { return Value() && builder.boolean(value); }
  bool number_integer(json::number_integer_t value) { return Value() && builder.number_integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return Value() && builder.number_unsigned(value); }
  bool number_float(json::number_float_t value, const json::string_t& text) {
    return Value() && builder.number_float(value, text);
  }
  bool string(json::string_t& value) { return Value() && builder.string(value); }
  bool binary(json::binary_t& value) { return Value() && builder.binary(value); }
  bool start_object(std::size_t size) { return Open() && builder.start_object(size); }
  bool key(json::string_t& value) { return builder.key(value); }
  bool end_object() {
    --depth;
    return builder.end_object();
  }
  bool start_array(std::size_t size) { return Open() && builder.start_array(size); }
  bool end_array() {
    --depth;
    return builder.end_array();
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    failure.kind = JsonFailure::Kind::kMalformed;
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
    if (++values <= limits.maxValues) return true;
    failure.kind = JsonFailure::Kind::kTooLarge;
    failure.message = "the movie holds more than " + std::to_string(limits.maxValues) + " JSON values";
    return false;
  }
  bool Open() {
    if (!Value()) return false;
    if (++depth <= limits.maxDepth) return true;
    failure.kind = JsonFailure::Kind::kMalformed;
    failure.message = "the movie nests deeper than " + std::to_string(limits.maxDepth) + " levels";
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<json> builder;
  const JsonLimits& limits;
  std::size_t values = 0;
  int depth = 0;
};

}  // namespace

JsonFailure ParseJsonDocument(const std::string& text, json& document, const JsonLimits& limits) {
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
    failure.kind = JsonFailure::Kind::kMalformed;
    failure.message = "not JSON: a NUL byte";
    Place(text, nul, failure);
    return failure;
  }
  document = json();
  LimitedBuilder builder(document, limits);
  try {
    if (json::sax_parse(text, &builder, json::input_format_t::json, true)) return failure;
  } catch (const std::bad_alloc&) {
    failure.kind = JsonFailure::Kind::kTooLarge;
    failure.message = "the movie does not fit in memory";
    return failure;
  }
  failure = builder.failure;
  if (failure.kind == JsonFailure::Kind::kNone) {
    failure.kind = JsonFailure::Kind::kMalformed;
    failure.message = "not JSON";
  }
  if (builder.placed) Place(text, builder.errorOffset, failure);
  return failure;
}

}  // namespace vexel
