#pragma once
// A read-only JSON document held in 8-byte words, one per value, over the
// text it was read from: numbers are read once, strings stay
// in the text unless they hold escapes, member names are numbered once for
// the document and take two bytes each. A large document then takes little
// more memory than its text (an nlohmann tree takes six times as much) and
// is read several times faster.
//
// CompactJson, a value of such a document, reads as nlohmann's basic_json
// does (find, end, is_object, get<double>, range-for, ...), so that code
// written against one reads as the other.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Json.h"

namespace vexel {

class CompactDocument;

class CompactJson {
 public:
  enum class value_t : std::uint8_t {
    null,
    object,
    array,
    string,
    boolean,
    number_integer,
    number_unsigned,
    number_float,
  };
  class const_iterator;
  using iterator = const_iterator;

  // null, of no document.
  CompactJson() = default;
  // Empty containers of no document, as nlohmann's json::array() and
  // json::object() serve code that reads a missing member as empty.
  static CompactJson array();
  static CompactJson object();

  value_t type() const;
  bool is_null() const { return type() == value_t::null; }
  bool is_boolean() const { return type() == value_t::boolean; }
  bool is_string() const { return type() == value_t::string; }
  bool is_array() const { return type() == value_t::array; }
  bool is_object() const { return type() == value_t::object; }
  bool is_structured() const { return is_array() || is_object(); }
  bool is_primitive() const { return !is_structured(); }
  bool is_number() const { return is_number_integer() || is_number_float(); }
  bool is_number_integer() const { return type() == value_t::number_integer || is_number_unsigned(); }
  bool is_number_unsigned() const;
  bool is_number_float() const { return type() == value_t::number_float; }

  // As nlohmann counts: members or elements, 0 for null, 1 for the rest.
  std::size_t size() const;
  bool empty() const { return size() == 0; }

  // The element at `index` of an array (unchecked but by assertion); at()
  // throws std::out_of_range as nlohmann does.
  CompactJson operator[](std::size_t index) const;
  CompactJson at(std::size_t index) const;
  CompactJson at(std::string_view key) const;
  CompactJson front() const { return (*this)[0]; }
  CompactJson back() const { return (*this)[size() - 1]; }

  // The member named `key` of an object, end() if there is none or this is
  // not an object.
  const_iterator find(std::string_view key) const;
  bool contains(std::string_view key) const;

  // The elements of an array, the member values of an object (key() names
  // them), nothing for anything else.
  const_iterator begin() const;
  const_iterator end() const;
  // nlohmann's items(): each member (or element) read through key() and
  // value().
  class Items;
  Items items() const;

  // get<T>() for numbers (any arithmetic T), bool, std::string and
  // std::string_view; throws std::domain_error for another type, as
  // nlohmann throws its type_error.
  template <typename T>
  T get() const;

  // Whether this is an array with an array or object among its elements
  // (false for any other value): what holds no container is read through
  // without a walk down.
  bool holds_containers() const;

  // The string's text, valid while the document lives.
  std::string_view string_view() const;

  // Identifies this value within its document (the same value found twice
  // answers the same), as code over nlohmann keys by the value's address.
  const void* id() const { return word; }

 private:
  friend class CompactDocument;
  CompactJson(const CompactDocument* document, const std::uint64_t* word) : document(document), word(word) {}
  double Number() const;
  std::uint64_t Word() const;

  const CompactDocument* document = nullptr;
  const std::uint64_t* word = nullptr;  // null: the null value
};

class CompactJson::const_iterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = CompactJson;
  using difference_type = std::ptrdiff_t;
  using pointer = const CompactJson*;
  using reference = CompactJson;

  const_iterator() = default;
  CompactJson operator*() const { return value(); }
  // Good for a read through it (found->is_number()) in the same expression.
  struct Arrow {
    CompactJson value;
    const CompactJson* operator->() const { return &value; }
  };
  Arrow operator->() const { return {value()}; }
  const_iterator& operator++() {
    ++word;
    ++index;
    return *this;
  }
  const_iterator operator++(int) {
    const_iterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const const_iterator& other) const { return word == other.word; }
  bool operator!=(const const_iterator& other) const { return word != other.word; }

  CompactJson value() const { return CompactJson(document, word); }
  // The member's name (an object's iterator only).
  std::string key() const { return std::string(key_view()); }
  std::string_view key_view() const;
  // The name's print (compact_words::Print): the name itself where it has
  // at most seven bytes, for walks that look for the same few names.
  std::uint64_t name_print() const;

 private:
  friend class CompactJson;
  const_iterator(const CompactDocument* document, const std::uint64_t* word, const std::uint64_t* names,
                 std::size_t index)
      : document(document), word(word), names(names), index(index) {}
  std::uint16_t NameNumber() const { return std::uint16_t(names[index / 4] >> (16 * (index % 4))); }

  const CompactDocument* document = nullptr;
  const std::uint64_t* word = nullptr;   // the value
  const std::uint64_t* names = nullptr;  // an object's names, four to a word
  std::size_t index = 0;                 // of the member
};

class CompactJson::Items {
 public:
  // Gives the iterator itself, read as a member: key() and value().
  class Iterator {
   public:
    const const_iterator& operator*() const { return at; }
    Iterator& operator++() {
      ++at;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at != other.at; }
    bool operator==(const Iterator& other) const { return at == other.at; }

   private:
    friend class Items;
    explicit Iterator(const_iterator at) : at(at) {}
    const_iterator at;
  };
  Iterator begin() const { return Iterator(value.begin()); }
  Iterator end() const { return Iterator(value.end()); }

 private:
  friend class CompactJson;
  explicit Items(CompactJson value) : value(value) {}
  CompactJson value;
};

inline CompactJson::Items CompactJson::items() const { return Items(*this); }

// What reading a text into a CompactDocument may meet that it leaves to the
// full reader (ParseJsonDocument), which places and words every refusal and
// keeps a member named twice: the compact reader takes strict JSON only.
enum class CompactRead {
  kRead,
  kNotRead,  // not JSON, beyond the limits, a member named twice, a number beyond a double
};

class CompactDocument {
 public:
  CompactDocument() = default;
  ~CompactDocument() { FreeChunks(); }
  CompactDocument(const CompactDocument&) = delete;
  CompactDocument& operator=(const CompactDocument&) = delete;

  // Reads `text`, which must outlive the document and not change while it
  // lives, under `limits` (as ParseJsonDocument counts them). On kNotRead
  // the document is empty (its root null).
  CompactRead Read(std::string_view text, const JsonLimits& limits = {});

  CompactJson root() const;
  // Empties the document (its root null) and gives its memory back.
  void Clear();
  // Every value read (member names not counted), as the full reader counts.
  std::size_t values() const { return valueCount; }
  // The largest magnitude of a number of the document (all are finite).
  double largestMagnitude() const { return largest; }
  // False where no string value of the document is `value` (true where one
  // may be: strings longer than seven bytes, and those of a document with
  // thousands of different ones, are not kept).
  bool MayHoldString(std::string_view value) const;
  // The elements of all arrays that are the value of a member named `name`.
  std::size_t ArrayElementsNamed(std::string_view name) const;
  // The words held: what the document takes, its text aside.
  std::size_t bytes() const;
  std::string_view text() const { return source; }

  // The document's values one event at a time, in the order of the text,
  // for a reader that builds a model of its own from them: the words of a
  // container and of all before it are given back once it ends, so that
  // the document's memory falls as the model's grows. The document may not
  // be read otherwise from the first event on; it is empty after the last.
  class Drain;

 private:
  friend class CompactJson;
  friend class CompactJson::const_iterator;
  class Reader;

  std::string_view source;
  // The number of member name `name`, or -1 if no member has it.
  int NameNumber(std::string_view name) const;

  // The words, in blocks of kChunkWords (a container with more elements
  // has a block of its own): the words of one container lie side by side in
  // one block, and a container's word names its block and place there.
  static constexpr int kChunkShift = 13;
  static constexpr std::size_t kChunkWords = std::size_t(1) << kChunkShift;
  const std::uint64_t* At(std::uint64_t place) const {
    return chunks[std::size_t(place >> kChunkShift)] + (place & (kChunkWords - 1));
  }
  void FreeChunks();

  std::uint64_t rootWord = 0;
  bool hasRoot = false;
  std::vector<std::uint64_t*> chunks;
  std::size_t chunkUsed = kChunkWords;  // of the last ordinary block
  std::size_t wordCount = 0;
  std::deque<std::string> decoded;   // strings with escapes, and strings too long to place in a word
  std::vector<std::string_view> names;   // member names by their number
  std::vector<std::uint64_t> namePrints;  // and their prints (compact_words::Print)
  // Open addressing: a name's print and 1 + its number, 0 for none (the
  // print beside the number: a probe reads one place).
  struct NameSlot {
    std::uint64_t print;
    std::uint32_t held;
  };
  std::vector<NameSlot> nameTable;
  std::vector<std::size_t> arrayElements;  // by name number: of arrays named so
  std::vector<std::uint64_t> shortStrings;  // open addressing: prints of short string values, | 1
  std::size_t shortStringCount = 0;
  bool shortStringsOverflow = false;
  std::vector<std::uint64_t> largeIntegers;  // whole numbers beyond 47 bits, as int64_t or (unsigned) uint64_t
  std::size_t valueCount = 0;
  double largest = 0;
};

// The events, handed to a sink with these members (strings and names as
// text valid while the document's text lives, a name with its number in
// the document; whole numbers with a sign as Integer, without one as
// Unsigned, as they were read):
//   Null() Boolean(bool) Integer(std::int64_t) Unsigned(std::uint64_t)
//   Real(double) String(std::string_view) Key(std::string_view, std::size_t)
//   StartObject() EndObject() StartArray() EndArray()
// and Room(), the events it can take at once (at least one): an array of
// numbers and other values that are no containers, the bulk of most
// documents, is handed whole where it fits.
class CompactDocument::Drain {
 public:
  explicit Drain(CompactDocument& document) : document(document) {}
  Drain(const Drain&) = delete;
  Drain& operator=(const Drain&) = delete;
  ~Drain() { document.Clear(); }

  // Hands the next event to `sink`; false (and the document empty) after
  // the root's last event, and from then on.
  template <typename Sink>
  bool Step(Sink& sink);

 private:
  struct Open {
    const std::uint64_t* values;
    const std::uint64_t* names;  // an object's
    std::size_t count, index;
    std::size_t block;  // where the elements lie
    bool object;
    bool keyed;  // the current member's name was handed
  };
  template <typename Sink>
  void Enter(const std::uint64_t* word, Sink& sink);
  template <typename Sink>
  void Scalar(std::uint64_t word, Sink& sink);
  void GiveBackBefore(std::size_t block);

  CompactDocument& document;
  std::vector<Open> open;
  bool started = false;
  std::size_t givenBack = 0;  // blocks before this one are freed
};

// The words' encoding, and the reads every walk makes, inline.
namespace compact_words {

// A word is a double unless its top 13 bits are all set (a negative quiet
// NaN, which reading JSON never yields): then bits 48-50 are its tag and the
// low 48 its payload.
constexpr std::uint64_t kTagged = 0xFFF8'0000'0000'0000ull;
constexpr std::uint64_t kPayload = 0x0000'FFFF'FFFF'FFFFull;
constexpr int kTagShift = 48;

enum Tag : std::uint64_t {
  kNull = 0,
  kBoolean = 1,        // payload 0 or 1
  kSmallInteger = 2,   // payload: a 48-bit two's complement whole number
  kLargeInteger = 3,   // payload: index into largeIntegers, bit 47 set for an unsigned one
  kTextString = 4,     // payload: offset into the text (32 bits) and length (16 bits)
  kDecodedString = 5,  // payload: index into decoded
  kArray = 6,          // payload: the flat flag (1 bit), the place of the first element's word (block
                       // and word in it, 25 bits), elements (22 bits)
  kObject = 7,         // payload: the place of the first word (25 bits), members (22 bits): the names'
                       // numbers four to a word, then the values
};

constexpr int kCountBits = 22;
constexpr std::uint64_t kCountMask = (1ull << kCountBits) - 1;
constexpr std::uint64_t kMaxFirst = (1ull << (47 - kCountBits)) - 1;
// Set in an array's word whose elements are neither arrays nor objects.
constexpr std::uint64_t kFlatFlag = 1ull << 47;
constexpr std::uint64_t kUnsignedFlag = 1ull << 47;
constexpr std::int64_t kSmallLimit = std::int64_t(1) << 47;

constexpr std::uint64_t Make(Tag tag, std::uint64_t payload) { return kTagged | (std::uint64_t(tag) << kTagShift) | payload; }
constexpr bool IsTagged(std::uint64_t word) { return (word & kTagged) == kTagged; }
constexpr Tag TagOf(std::uint64_t word) { return Tag((word >> kTagShift) & 7); }
constexpr std::uint64_t PayloadOf(std::uint64_t word) { return word & kPayload; }
constexpr std::uint64_t FirstOf(std::uint64_t word) { return (PayloadOf(word) & ~kFlatFlag) >> kCountBits; }
constexpr std::uint64_t CountOf(std::uint64_t word) { return PayloadOf(word) & kCountMask; }
// The words an object's member names take.
constexpr std::uint64_t NameWords(std::uint64_t members) { return (members + 3) / 4; }

// A name's length and its first seven bytes: most names of a document are a
// few letters, which that tells apart.
inline std::uint64_t Print(std::string_view name) {
  std::uint64_t print = 0;
  const std::size_t kept = name.size() < 7 ? name.size() : 7;
  for (std::size_t i = 0; i < kept; ++i) print |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
  return (print << 8) ^ (std::uint64_t(name.size()) & 0xFF) ^ (std::uint64_t(name.size()) << 56);
}

inline double DoubleOf(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace compact_words

inline std::uint64_t CompactJson::Word() const { return word ? *word : compact_words::Make(compact_words::kNull, 0); }
inline CompactJson::value_t CompactJson::type() const {
  using namespace compact_words;
  const std::uint64_t w = Word();
  if (!IsTagged(w)) return value_t::number_float;
  switch (TagOf(w)) {
    case kNull: return value_t::null;
    case kBoolean: return value_t::boolean;
    case kSmallInteger:  // nlohmann reads a whole number without a sign as unsigned
      return (PayloadOf(w) & (1ull << 47)) ? value_t::number_integer : value_t::number_unsigned;
    case kLargeInteger: return (PayloadOf(w) & kUnsignedFlag) ? value_t::number_unsigned : value_t::number_integer;
    case kTextString:
    case kDecodedString: return value_t::string;
    case kArray: return value_t::array;
    case kObject: return value_t::object;
  }
  return value_t::null;
}
inline bool CompactJson::is_number_unsigned() const {
  using namespace compact_words;
  const std::uint64_t w = Word();
  if (!IsTagged(w)) return false;
  return type() == value_t::number_unsigned;
}
inline std::size_t CompactJson::size() const {
  using namespace compact_words;
  const std::uint64_t w = Word();
  if (!IsTagged(w)) return 1;
  switch (TagOf(w)) {
    case kNull: return 0;
    case kArray:
    case kObject: return std::size_t(CountOf(w));
    default: return 1;
  }
}
inline CompactJson CompactJson::operator[](std::size_t index) const {
  using namespace compact_words;
  assert(is_array() && index < size());
  return CompactJson(document, document->At(FirstOf(*word)) + index);
}

// As nlohmann's: a value that is neither array nor object nor null is its
// own one element.
inline CompactJson::const_iterator CompactJson::begin() const {
  using namespace compact_words;
  const std::uint64_t w = Word();
  if (!is_object() && !is_array()) return const_iterator(document, is_null() ? nullptr : word, nullptr, 0);
  if (CountOf(w) == 0) return const_iterator(document, nullptr, nullptr, 0);
  const std::uint64_t* const first = document->At(FirstOf(w));
  if (is_array()) return const_iterator(document, first, nullptr, 0);
  return const_iterator(document, first + NameWords(CountOf(w)), first, 0);
}

inline CompactJson::const_iterator CompactJson::end() const {
  using namespace compact_words;
  const std::uint64_t w = Word();
  if (!is_object() && !is_array()) return const_iterator(document, is_null() ? nullptr : word + 1, nullptr, 1);
  if (CountOf(w) == 0) return const_iterator(document, nullptr, nullptr, 0);
  const std::uint64_t* const first = document->At(FirstOf(w));
  const std::size_t count = std::size_t(CountOf(w));
  if (is_array()) return const_iterator(document, first + count, nullptr, count);
  return const_iterator(document, first + NameWords(count) + count, first, count);
}

inline std::string_view CompactJson::const_iterator::key_view() const {
  if (!names) throw std::domain_error("key() of an iterator that is not an object's");
  return document->names[NameNumber()];
}

inline std::uint64_t CompactJson::const_iterator::name_print() const {
  if (!names) throw std::domain_error("name_print() of an iterator that is not an object's");
  return document->namePrints[NameNumber()];
}

inline bool CompactJson::holds_containers() const {
  using namespace compact_words;
  const std::uint64_t w = Word();
  return IsTagged(w) && TagOf(w) == kArray && CountOf(w) != 0 && (PayloadOf(w) & kFlatFlag) == 0;
}

inline double CompactJson::Number() const {
  using namespace compact_words;
  const std::uint64_t w = Word();
  if (!IsTagged(w)) return DoubleOf(w);
  if (TagOf(w) == kSmallInteger) {
    // Sign-extends the 48-bit payload.
    return double(std::int64_t(PayloadOf(w) << 16) >> 16);
  }
  if (TagOf(w) == kLargeInteger) {
    const std::uint64_t payload = PayloadOf(w);
    const std::uint64_t value = document->largeIntegers[std::size_t(payload & ~kUnsignedFlag)];
    return (payload & kUnsignedFlag) ? double(value) : double(std::int64_t(value));
  }
  throw std::domain_error("a number was expected");
}


template <typename T>
inline T CompactJson::get() const {
  using namespace compact_words;
  if constexpr (std::is_same_v<T, bool>) {
    const std::uint64_t w = Word();
    if (!IsTagged(w) || TagOf(w) != kBoolean) throw std::domain_error("a boolean was expected");
    return PayloadOf(w) != 0;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return std::string(string_view());
  } else if constexpr (std::is_same_v<T, std::string_view>) {
    return string_view();
  } else if constexpr (std::is_floating_point_v<T>) {
    return T(Number());
  } else {
    static_assert(std::is_integral_v<T>, "get<T>() reads numbers, booleans and strings");
    const std::uint64_t w = Word();
    if (IsTagged(w) && TagOf(w) == kSmallInteger) return T(std::int64_t(PayloadOf(w) << 16) >> 16);
    if (IsTagged(w) && TagOf(w) == kLargeInteger) {
      const std::uint64_t payload = PayloadOf(w);
      const std::uint64_t value = document->largeIntegers[std::size_t(payload & ~kUnsignedFlag)];
      return (payload & kUnsignedFlag) ? T(value) : T(std::int64_t(value));
    }
    return T(Number());  // as nlohmann converts a double
  }
}

template <typename Sink>
bool CompactDocument::Drain::Step(Sink& sink) {
  if (!started) {
    started = true;
    if (!document.hasRoot) return false;
    Enter(&document.rootWord, sink);
    return true;
  }
  if (open.empty()) {
    document.Clear();
    return false;
  }
  Open& top = open.back();
  if (top.index == top.count) {
    const bool object = top.object;
    const std::size_t block = top.block;
    open.pop_back();
    if (block > givenBack) GiveBackBefore(block);
    if (object) {
      sink.EndObject();
    } else {
      sink.EndArray();
    }
    return true;
  }
  if (top.object && !top.keyed) {
    top.keyed = true;
    const std::size_t name = std::uint16_t(top.names[top.index / 4] >> (16 * (top.index % 4)));
    sink.Key(document.names[name], name);
    return true;
  }
  top.keyed = false;
  Enter(top.values + top.index++, sink);
  return true;
}

template <typename Sink>
void CompactDocument::Drain::Enter(const std::uint64_t* word, Sink& sink) {
  using namespace compact_words;
  const std::uint64_t w = *word;
  if (!IsTagged(w) || (TagOf(w) != kArray && TagOf(w) != kObject)) {
    Scalar(w, sink);
    return;
  }
  const bool object = TagOf(w) == kObject;
  const std::size_t count = std::size_t(CountOf(w));
  const std::uint64_t place = FirstOf(w);
  const std::uint64_t* const first = count == 0 ? nullptr : document.At(place);
  const std::size_t block = count == 0 ? 0 : std::size_t(place >> kChunkShift);
  if (!object && (PayloadOf(w) & kFlatFlag) && count + 2 <= sink.Room()) {
    sink.StartArray();
    for (std::size_t i = 0; i < count; ++i) Scalar(first[i], sink);
    if (block > givenBack) GiveBackBefore(block);
    sink.EndArray();
    return;
  }
  open.push_back(Open{object && first ? first + NameWords(count) : first, first, count, 0, block, object, false});
  if (object) {
    sink.StartObject();
  } else {
    sink.StartArray();
  }
}

template <typename Sink>
void CompactDocument::Drain::Scalar(std::uint64_t w, Sink& sink) {
  using namespace compact_words;
  if (!IsTagged(w)) {
    sink.Real(DoubleOf(w));
    return;
  }
  const std::uint64_t payload = PayloadOf(w);
  switch (TagOf(w)) {
    case kNull: sink.Null(); return;
    case kBoolean: sink.Boolean(payload != 0); return;
    case kSmallInteger:
      if (payload & (1ull << 47)) {
        sink.Integer(std::int64_t(payload << 16) >> 16);
      } else {
        sink.Unsigned(payload);
      }
      return;
    case kLargeInteger: {
      const std::uint64_t value = document.largeIntegers[std::size_t(payload & ~kUnsignedFlag)];
      if (payload & kUnsignedFlag) {
        sink.Unsigned(value);
      } else {
        sink.Integer(std::int64_t(value));
      }
      return;
    }
    case kTextString:
      sink.String(std::string_view(document.source.data() + (payload >> 16), std::size_t(payload & 0xFFFF)));
      return;
    case kDecodedString: sink.String(std::string_view(document.decoded[std::size_t(payload)])); return;
    case kArray:
    case kObject: return;  // not a scalar: Enter's
  }
}

}  // namespace vexel
