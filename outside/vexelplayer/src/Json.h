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

// Memory for documents that are parsed, read and dropped whole, on one
// thread: while an arena is open on a thread, the containers of every
// OrderedJson made there come from its blocks and are given back all at once
// when it closes. Building a large document then costs no allocation per
// container, dropping it no free per container, and it leaves the heap in a
// few large free pieces (its blocks), so that what is allocated after it
// (rlottie's model) is not slowed by a heap cut into hundreds of thousands.
// Every OrderedJson made while an arena is open must be gone before it closes.
class JsonArena {
 public:
  JsonArena();
  ~JsonArena();
  JsonArena(const JsonArena&) = delete;
  JsonArena& operator=(const JsonArena&) = delete;

  // Memory from the innermost arena open on this thread, or from the heap.
  static void* Allocate(std::size_t bytes, std::size_t alignment);
  static void Free(void* block, std::size_t alignment);

 private:
  struct Block {
    char* begin;
    char* end;
  };
  void* Take(std::size_t bytes, std::size_t alignment);
  bool Holds(const void* block) const;

  JsonArena* outer;
  std::vector<Block> blocks;  // sorted by address
  char* next = nullptr;       // the free part of the block last taken from
  char* limit = nullptr;
};

template <typename T>
struct JsonArenaAllocator {
  using value_type = T;
  JsonArenaAllocator() = default;
  template <typename U>
  JsonArenaAllocator(const JsonArenaAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(JsonArena::Allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T* block, std::size_t) { JsonArena::Free(block, alignof(T)); }
  template <typename U>
  bool operator==(const JsonArenaAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const JsonArenaAllocator<U>&) const { return false; }
};

// A document that keeps its members in order (as nlohmann::ordered_json),
// its containers from the thread's JsonArena while one is open.
using OrderedJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                         std::uint64_t, double, JsonArenaAllocator>;

struct JsonLimits {
  std::size_t maxBytes = 64u << 20;
  int maxDepth = 32;                // arrays and objects inside one another
  std::size_t maxValues = 2000000;  // every number, string, array, object, ... counts one
  std::size_t maxMembers = std::numeric_limits<std::size_t>::max();  // of one object
};

// Limits no document exceeds: for a text written from a document that was
// read under the engine's own.
inline constexpr JsonLimits kNoJsonLimits{std::numeric_limits<std::size_t>::max(), std::numeric_limits<int>::max(),
                                          std::numeric_limits<std::size_t>::max(),
                                          std::numeric_limits<std::size_t>::max()};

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

// Parses `text` into `document` (nlohmann::json, nlohmann::ordered_json or OrderedJson):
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
extern template JsonFailure ParseJsonDocument(const std::string&, OrderedJson&, const JsonLimits&, DuplicateMembers*);

// The member names of the object at the top level of `text`, in their order,
// found without reading the values between them (strings and brackets are
// followed, nothing is parsed): as many as come before the text ends or stops
// being such an object, none if it does not begin as one. Linear in the size.
std::vector<std::string> TopLevelNames(const std::string& text);

// Appends code point `code` (at most U+10FFFF) to `out` as UTF-8.
void AppendUtf8(std::uint32_t code, std::string& out);

// `key` as one reference token of a JSON pointer ("~" and "/" escaped).
std::string PointerToken(const std::string& key);

}  // namespace vexel
