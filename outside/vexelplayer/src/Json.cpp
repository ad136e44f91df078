#include "Json.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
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

// Whether objects of `Json` keep their members in order (ordered_json):
// such an object is a vector that finds a member by looking at each.
template <typename Json>
constexpr bool kOrderedObjects = !std::is_same_v<Json, nlohmann::json>;

// Builds the document from nlohmann's SAX events while it counts values,
// depth and members; refusing there keeps the parse a single linear pass.
// The values and member names of every open array and object wait on two
// stacks until it closes, and are then moved into a container of their exact
// size: no container grows (an ordered object that grows copies every value
// under it), and the stacks keep their capacity from one container to the next.
template <typename Json>
class LimitedBuilder {
 public:
  using string_t = typename Json::string_t;
  using array_t = typename Json::array_t;
  using object_t = typename Json::object_t;

  LimitedBuilder(const std::string& text, const JsonLimits& limits, DuplicateMembers* duplicates)
      : text(text), limits(limits), duplicates(duplicates) {}

  bool null() { return Value(Json(nullptr)); }
  bool boolean(bool value) { return Value(Json(value)); }
  bool number_integer(typename Json::number_integer_t value) { return Value(Json(value)); }
  bool number_unsigned(typename Json::number_unsigned_t value) { return Value(Json(value)); }
  bool number_float(typename Json::number_float_t value, const string_t&) { return Value(Json(value)); }
  bool string(string_t& value) { return Value(Json(std::move(value))); }
  bool binary(typename Json::binary_t& value) { return Value(Json::binary(std::move(value))); }

  bool start_object(std::size_t) { return Open(true); }
  bool key(string_t& name) {
    Frame& frame = frames.back();
    if (++frame.members > limits.maxMembers) {
      return Fail(JsonFailure::Kind::kTooLarge,
                  "an object has more than " + std::to_string(limits.maxMembers) + " members");
    }
    if (duplicates || kOrderedObjects<Json>) Named(frame, name);
    names.push_back(std::move(name));
    last = Event::kName;
    return true;
  }
  bool end_object() {
    Frame& frame = frames.back();
    Json object(Json::value_t::object);
    auto& members = object.template get_ref<object_t&>();
    const auto name = names.begin() + std::ptrdiff_t(frame.nameStart);
    const auto value = values.begin() + std::ptrdiff_t(frame.valueStart);
    if constexpr (kOrderedObjects<Json>) {
      members.reserve(frame.members);
      for (std::size_t i = 0; i < frame.members; ++i) {
        if (frame.repeated) {
          members[std::move(name[std::ptrdiff_t(i)])] = std::move(value[std::ptrdiff_t(i)]);  // the last value counts
        } else {
          members.emplace_back(std::move(name[std::ptrdiff_t(i)]), std::move(value[std::ptrdiff_t(i)]));
        }
      }
    } else {
      for (std::size_t i = 0; i < frame.members; ++i) {
        members[std::move(name[std::ptrdiff_t(i)])] = std::move(value[std::ptrdiff_t(i)]);
      }
    }
    return Close(std::move(object));
  }
  bool start_array(std::size_t) { return Open(false); }
  bool end_array() {
    const Frame& frame = frames.back();
    Json array(Json::value_t::array);
    array.template get_ref<array_t&>().assign(std::make_move_iterator(values.begin() + std::ptrdiff_t(frame.valueStart)),
                                              std::make_move_iterator(values.end()));
    return Close(std::move(array));
  }

  // `position` is the count of bytes read, the one the parser stopped at
  // included; `token` what it read of the token it could not take.
  bool parse_error(std::size_t position, const std::string& token, const typename Json::exception& error) {
    errorOffset = position == 0 ? 0 : position - 1;
    placed = true;
    failure.kind = JsonFailure::Kind::kSyntax;
    // The library's documented error for a number beyond a double (1e999).
    constexpr int kNumberOverflow = 406;
    if (error.id == kNumberOverflow) {
      failure.message = "not JSON: the number \"" + Shown(token) + "\" is beyond what a double holds";
    } else {
      failure.message = "not JSON: " + Found(token) + " where " + Expected() + " was expected";
    }
    return false;
  }

  // Moves the parsed document into `document`.
  void Take(Json& document) { document = std::move(values.front()); }

  JsonFailure failure;
  bool placed = false;          // whether the failure has a place in the text
  std::size_t errorOffset = 0;  // the byte the parser failed at

 private:
  // What the parser took last, for saying what it expected next.
  enum class Event { kNone, kOpened, kName, kValue };

  struct Frame {
    bool object = false;
    std::size_t valueStart = 0;  // its first value on `values`
    std::size_t nameStart = 0;   // its first member name on `names`
    std::size_t members = 0;     // an object's members so far
    bool repeated = false;       // an object names a member twice
    std::unique_ptr<std::unordered_set<std::string>> seen;  // the names of a large object, for finding repeats
  };

  bool Fail(JsonFailure::Kind kind, std::string message) {
    failure.kind = kind;
    failure.message = std::move(message);
    return false;
  }

  bool Count() {
    if (++count <= limits.maxValues) return true;
    return Fail(JsonFailure::Kind::kTooLarge,
                "the movie holds more than " + std::to_string(limits.maxValues) + " JSON values");
  }

  bool Value(Json&& value) {
    if (!Count()) return false;
    values.push_back(std::move(value));
    last = Event::kValue;
    return true;
  }

  bool Open(bool object) {
    if (!Count()) return false;
    if (frames.size() == std::size_t(limits.maxDepth)) {
      return Fail(JsonFailure::Kind::kTooDeep,
                  "the movie nests deeper than " + std::to_string(limits.maxDepth) + " levels");
    }
    Frame frame;
    frame.object = object;
    frame.valueStart = values.size();
    frame.nameStart = names.size();
    frames.push_back(std::move(frame));
    last = Event::kOpened;
    return true;
  }

  bool Close(Json&& container) {
    const Frame& frame = frames.back();
    values.resize(frame.valueStart);
    names.resize(frame.nameStart);
    frames.pop_back();
    values.push_back(std::move(container));
    last = Event::kValue;
    return true;
  }

  // Notes a member name of the innermost object: whether it repeats one
  // before it, and with `duplicates` the repeat's JSON pointer.
  void Named(Frame& frame, const std::string& name) {
    constexpr std::size_t kLookedAt = 32;  // names looked at one by one; more go into a set
    bool again = false;
    if (frame.members <= kLookedAt) {
      again = std::find(names.begin() + std::ptrdiff_t(frame.nameStart), names.end(), name) != names.end();
    } else {
      if (!frame.seen) {
        frame.seen = std::make_unique<std::unordered_set<std::string>>(
            names.begin() + std::ptrdiff_t(frame.nameStart), names.end());
      }
      again = !frame.seen->insert(name).second;
    }
    if (!again) return;
    frame.repeated = true;
    if (duplicates && duplicates->count++ < DuplicateMembers::kKept) duplicates->first.push_back(Pointer() + "/" + PointerToken(name));
  }

  // The JSON pointer of the innermost open object or array.
  std::string Pointer() const {
    std::string pointer;
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
      const Frame& outer = frames[i];
      const Frame& inner = frames[i + 1];
      pointer += "/" + (outer.object ? PointerToken(names[inner.nameStart - 1])
                                     : std::to_string(inner.valueStart - outer.valueStart));
    }
    return pointer;
  }

  // What the parser read and could not take, for a person. `token` is what
  // the lexer read since it last began a string, number or word: a string
  // from its quote and perhaps what came after it.
  std::string Found(const std::string& token) const {
    if (errorOffset >= text.size()) return "the end of the text";
    if (!token.empty() && token[0] == '"') {
      std::size_t close = 1;  // the string's closing quote
      while (close < token.size() && token[close] != '"') close += token[close] == '\\' ? 2 : 1;
      // A string the lexer could not end; a whole one is merely out of place.
      if (close >= token.size()) {
        return "a string that is not JSON (a control character, a bad escape, or text that is not UTF-8)";
      }
      if (close + 1 == token.size()) return "\"" + Shown(token) + "\"";
      // Else the string was taken, and the parser stopped at what came after it.
    }
    // The lexer's token also holds what it read since it last began one
    // (white space, brackets and commas, line breaks spelt out): the text
    // from the start of the word the parser stopped in, to where it stopped.
    const std::size_t start = WordStart(errorOffset);
    return "\"" + Shown(text.substr(start, errorOffset + 1 - start)) + "\"";
  }

  static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  static bool Separator(char c) { return Space(c) || std::string_view("{}[],:").find(c) != std::string_view::npos; }

  // Where the word that `at` lies in starts: after the white space, bracket,
  // comma or colon before it.
  std::size_t WordStart(std::size_t at) const {
    while (at > 0 && at <= text.size() && !Separator(text[at - 1])) --at;
    return at;
  }

  // Whether `c` is the last thing the parser read before the place it
  // stopped at, white space aside.
  bool ReadJustBefore(char c) const {
    std::size_t at = errorOffset >= text.size() ? text.size() : WordStart(errorOffset);
    while (at > 0 && Space(text[at - 1])) --at;
    return at > 0 && text[at - 1] == c;
  }

  // `token` as printable text, at most a few bytes of it.
  static std::string Shown(const std::string& token) {
    constexpr std::size_t kShown = 20;
    std::string shown;
    for (std::size_t i = 0; i < token.size() && i < kShown; ++i) {
      const unsigned char c = static_cast<unsigned char>(token[i]);
      if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
        char hex[8];
        std::snprintf(hex, sizeof hex, "<%02X>", c);
        shown += hex;
      } else {
        shown += char(c);
      }
    }
    if (token.size() > kShown) shown += "...";
    return shown;
  }

  // What may come after what the parser took last.
  std::string Expected() const {
    if (frames.empty()) return last == Event::kNone ? "a value" : "nothing more after the document";
    const bool object = frames.back().object;
    switch (last) {
      case Event::kOpened: return object ? "a member name in quotes or '}'" : "a value or ']'";
      case Event::kName: return ReadJustBefore(':') ? "a value" : "':' and a value";
      default:
        if (ReadJustBefore(',')) return object ? "a member name in quotes" : "a value";
        return object ? "',' or '}'" : "',' or ']'";
    }
  }

  const std::string& text;
  const JsonLimits& limits;
  DuplicateMembers* duplicates;
  std::size_t count = 0;  // values so far
  Event last = Event::kNone;
  std::vector<Frame> frames;  // one per open object or array, the innermost last
  std::vector<Json> values;   // the values of the open arrays and objects, then the document
  std::vector<std::string> names;
};

}  // namespace

namespace {

constexpr std::size_t kNowhere = std::string::npos;

std::size_t SkipSpace(const std::string& text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  return at;
}

// Bytes the skipping below stops at, by kind.
enum Stop : unsigned char { kGo = 0, kQuote = 1, kBackslash = 2, kOpen = 4, kClose = 8, kScalarEnd = 16 };

struct StopTable {
  unsigned char kind[256] = {};
  constexpr StopTable() {
    kind[unsigned('"')] = kQuote;
    kind[unsigned('\\')] = kBackslash;
    kind[unsigned('{')] = kind[unsigned('[')] = kOpen;
    kind[unsigned('}')] = kind[unsigned(']')] = kClose | kScalarEnd;
    kind[unsigned(',')] = kind[unsigned(' ')] = kind[unsigned('\t')] = kind[unsigned('\r')] = kind[unsigned('\n')] =
        kScalarEnd;
  }
};
constexpr StopTable kStops;

// The first place from `at` on whose byte is of one of `kinds`, or kNowhere.
std::size_t Find(const std::string& text, std::size_t at, unsigned kinds) {
  const std::size_t size = text.size();
  const char* bytes = text.data();
  while (at < size && (kStops.kind[static_cast<unsigned char>(bytes[at])] & kinds) == 0) ++at;
  return at < size ? at : kNowhere;
}

// The string that opens at text[at] ('"'): the place after its closing
// quote, or kNowhere; with `value`, what it says (escapes decoded).
std::size_t SkipString(const std::string& text, std::size_t at, std::string* value) {
  const std::size_t start = at;
  bool escaped = false;
  for (++at;;) {
    at = Find(text, at, kQuote | kBackslash);
    if (at == kNowhere) return kNowhere;
    if (text[at] == '"') break;
    escaped = true;
    at += 2;
  }
  if (value && !escaped) value->assign(text, start + 1, at - start - 1);
  if (value && escaped) {
    // Rare in a member name: the library decodes it.
    const nlohmann::json decoded =
        nlohmann::json::parse(text.begin() + std::ptrdiff_t(start), text.begin() + std::ptrdiff_t(at + 1), nullptr, false);
    if (!decoded.is_string()) return kNowhere;
    *value = decoded.get<std::string>();
  }
  return at + 1;
}

// The value that starts at text[at]: the place after it, or kNowhere.
std::size_t SkipValue(const std::string& text, std::size_t at) {
  if (at >= text.size()) return kNowhere;
  if (text[at] == '"') return SkipString(text, at, nullptr);
  if (text[at] != '{' && text[at] != '[') {
    at = Find(text, at, kScalarEnd);
    return at == kNowhere ? text.size() : at;
  }
  std::size_t depth = 0;
  while (at < text.size()) {
    at = Find(text, at, kQuote | kOpen | kClose);
    if (at == kNowhere) return kNowhere;
    const char c = text[at];
    if (c == '"') {
      at = SkipString(text, at, nullptr);
      if (at == kNowhere) return kNowhere;
      continue;
    }
    if (c == '{' || c == '[') {
      ++depth;
    } else if (--depth == 0) {
      return at + 1;
    }
    ++at;
  }
  return kNowhere;
}

}  // namespace

std::vector<std::string> TopLevelNames(const std::string& text) {
  std::vector<std::string> names;
  std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // the parser skips a byte order mark too
  at = SkipSpace(text, at);
  if (at >= text.size() || text[at] != '{') return names;
  for (++at;;) {
    at = SkipSpace(text, at);
    if (at >= text.size() || text[at] != '"') return names;
    std::string name;
    at = SkipString(text, at, &name);
    if (at == kNowhere) return names;
    names.push_back(std::move(name));
    at = SkipSpace(text, at);
    if (at >= text.size() || text[at] != ':') return names;
    at = SkipValue(text, SkipSpace(text, at + 1));
    if (at == kNowhere) return names;
    at = SkipSpace(text, at);
    if (at >= text.size() || text[at] != ',') return names;
    ++at;
  }
}

void AppendUtf8(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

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
  LimitedBuilder<Json> builder(text, limits, duplicates);
  try {
    if (Json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true)) {
      builder.Take(document);
      return failure;
    }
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
template JsonFailure ParseJsonDocument(const std::string&, OrderedJson&, const JsonLimits&, DuplicateMembers*);

namespace {

thread_local JsonArena* tArena = nullptr;  // the innermost arena open on this thread

// An arena's blocks: large enough that the allocator maps each of its own
// and a document of a few megabytes takes a few of them; a container larger
// than a quarter of one has a block to itself.
constexpr std::size_t kArenaBlockBytes = std::size_t(1) << 20;

}  // namespace

JsonArena::JsonArena() : outer(tArena) { tArena = this; }

JsonArena::~JsonArena() {
  tArena = outer;
  for (const Block& block : blocks) ::operator delete(block.begin);
}

void* JsonArena::Allocate(std::size_t bytes, std::size_t alignment) {
  if (tArena) return tArena->Take(bytes, alignment);
  if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new(bytes);
  return ::operator new(bytes, std::align_val_t(alignment));
}

void JsonArena::Free(void* block, std::size_t alignment) {
  for (const JsonArena* arena = tArena; arena; arena = arena->outer) {
    if (arena->Holds(block)) return;  // given back when the arena closes
  }
  if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
    ::operator delete(block);
  } else {
    ::operator delete(block, std::align_val_t(alignment));
  }
}

void* JsonArena::Take(std::size_t bytes, std::size_t alignment) {
  const auto place = [&](char* at) {
    return reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(at) + alignment - 1) & ~(alignment - 1));
  };
  char* at = next ? place(next) : nullptr;
  if (!at || at > limit || std::size_t(limit - at) < bytes) {
    const bool alone = bytes > kArenaBlockBytes / 4;
    const std::size_t size = alone ? bytes + alignment : kArenaBlockBytes;
    char* begin = static_cast<char*>(::operator new(size));
    const Block block{begin, begin + size};
    blocks.insert(std::upper_bound(blocks.begin(), blocks.end(), block,
                                   [](const Block& a, const Block& b) { return a.begin < b.begin; }),
                  block);
    at = place(begin);
    if (alone) return at;
    limit = block.end;
  }
  next = at + bytes;
  return at;
}

bool JsonArena::Holds(const void* block) const {
  const char* at = static_cast<const char*>(block);
  const auto after = std::upper_bound(blocks.begin(), blocks.end(), at,
                                      [](const char* a, const Block& b) { return a < b.begin; });
  return after != blocks.begin() && at < (after - 1)->end;
}

}  // namespace vexel
