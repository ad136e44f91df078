#pragma once
// A read-only JSON document held in one array of 8-byte words, one per
// value and one per member name, over the text it was read from: numbers are
// read once, strings stay in the text unless they hold escapes. A large
// document then takes little more memory than its text (an nlohmann tree
// takes six times as much) and is read several times faster.
//
// CompactJson, a value of such a document, reads as nlohmann's basic_json
// does (find, end, is_object, get<double>, range-for, ...), so that code
// written against one reads as the other.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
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
    word += step;
    return *this;
  }
  const_iterator operator++(int) {
    const_iterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const const_iterator& other) const { return word == other.word; }
  bool operator!=(const const_iterator& other) const { return word != other.word; }

  CompactJson value() const { return CompactJson(document, step == 2 ? word + 1 : word); }
  // The member's name (an object's iterator only).
  std::string key() const;
  std::string_view key_view() const;

 private:
  friend class CompactJson;
  const_iterator(const CompactDocument* document, const std::uint64_t* word, int step)
      : document(document), word(word), step(step) {}
  const CompactDocument* document = nullptr;
  const std::uint64_t* word = nullptr;
  int step = 1;  // 2 in an object: a name, then its value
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
  CompactDocument(const CompactDocument&) = delete;
  CompactDocument& operator=(const CompactDocument&) = delete;

  // Reads `text`, which must outlive the document and not change while it
  // lives, under `limits` (as ParseJsonDocument counts them). On kNotRead
  // the document is empty (its root null).
  CompactRead Read(std::string_view text, const JsonLimits& limits = {});

  CompactJson root() const;
  // Every value read (member names not counted), as the full reader counts.
  std::size_t values() const { return valueCount; }
  // The words held: what the document takes, its text aside.
  std::size_t bytes() const;
  std::string_view text() const { return source; }

 private:
  friend class CompactJson;
  friend class CompactJson::const_iterator;
  class Reader;

  std::string_view source;
  std::vector<std::uint64_t> words;        // words[0] is the root
  std::vector<std::string> decoded;        // strings with escapes, and strings too long to place in a word
  std::vector<std::uint64_t> largeIntegers;  // whole numbers beyond 47 bits, as int64_t or (unsigned) uint64_t
  std::size_t valueCount = 0;
};

}  // namespace vexel
