#include "CompactJson.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

namespace vexel {
namespace {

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
  kArray = 6,          // payload: first element's word (26 bits), elements (22 bits)
  kObject = 7,         // payload: first name's word (26 bits), members (22 bits)
};

constexpr int kCountBits = 22;
constexpr std::uint64_t kCountMask = (1ull << kCountBits) - 1;
constexpr std::uint64_t kMaxFirst = (1ull << (48 - kCountBits)) - 1;
constexpr std::uint64_t kUnsignedFlag = 1ull << 47;
constexpr std::int64_t kSmallLimit = std::int64_t(1) << 47;

constexpr std::uint64_t Make(Tag tag, std::uint64_t payload) { return kTagged | (std::uint64_t(tag) << kTagShift) | payload; }
constexpr bool IsTagged(std::uint64_t word) { return (word & kTagged) == kTagged; }
constexpr Tag TagOf(std::uint64_t word) { return Tag((word >> kTagShift) & 7); }
constexpr std::uint64_t PayloadOf(std::uint64_t word) { return word & kPayload; }
constexpr std::uint64_t FirstOf(std::uint64_t word) { return PayloadOf(word) >> kCountBits; }
constexpr std::uint64_t CountOf(std::uint64_t word) { return PayloadOf(word) & kCountMask; }

constexpr std::uint64_t kEmptyArray = Make(kArray, 0);
constexpr std::uint64_t kEmptyObject = Make(kObject, 0);
const std::uint64_t kEmptyWords[2] = {kEmptyArray, kEmptyObject};

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
double DoubleOf(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

// Strict JSON (RFC 8259) in one pass, by recursive descent: the depth is
// bounded by the limits. The words of an open array or object wait on a
// stack until it closes and then move, together, to the end of the
// document's words: a container's elements (an object's names and values)
// lie side by side, so that its n-th element is one step away.
class CompactDocument::Reader {
 public:
  Reader(CompactDocument& document, const JsonLimits& limits)
      : document(document), limits(limits), text(document.source.data()), end(text + document.source.size()) {}

  bool Run() {
    // Refused near the limits too: the full reader counts them, and words them.
    if (document.source.size() >= limits.maxBytes || document.source.size() >= (1ull << 32)) return false;
    // About one word for every four bytes of an export: grown if short.
    document.words.resize(document.source.size() / 4 + 16);
    wordCount = 1;  // words[0]: the root's place
    at = text;
    SkipSpace();
    if (!Value(0)) return false;
    SkipSpace();
    if (at != end) return false;
    document.words[0] = pending[0];
    document.words.resize(wordCount);
    document.valueCount = count;
    return true;
  }

 private:
  void SkipSpace() {
    while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) ++at;
  }

  bool Counted() { return ++count < limits.maxValues; }

  bool Value(int depth) {
    if (at == end || !Counted()) return false;
    switch (*at) {
      case '{': return Object(depth + 1);
      case '[': return Array(depth + 1);
      case '"': {
        std::uint64_t word;
        if (!String(word)) return false;
        Push(word);
        return true;
      }
      case 't': return Word("true", Make(kBoolean, 1));
      case 'f': return Word("false", Make(kBoolean, 0));
      case 'n': return Word("null", Make(kNull, 0));
      default: return Number();
    }
  }

  bool Word(std::string_view word, std::uint64_t value) {
    if (std::size_t(end - at) < word.size() || std::memcmp(at, word.data(), word.size()) != 0) return false;
    at += word.size();
    Push(value);
    return true;
  }

  bool Array(int depth) {
    if (depth >= limits.maxDepth) return false;
    ++at;  // '['
    const std::size_t mark = pendingSize;
    SkipSpace();
    if (at < end && *at == ']') {
      ++at;
      return Close(kArray, mark, 0);
    }
    std::size_t elements = 0;
    for (;;) {
      if (!Value(depth)) return false;
      ++elements;
      SkipSpace();
      if (at == end) return false;
      if (*at == ']') {
        ++at;
        return Close(kArray, mark, elements);
      }
      if (*at != ',') return false;
      ++at;
      SkipSpace();
    }
  }

  bool Object(int depth) {
    if (depth >= limits.maxDepth) return false;
    ++at;  // '{'
    const std::size_t mark = pendingSize;
    SkipSpace();
    if (at < end && *at == '}') {
      ++at;
      return Close(kObject, mark, 0);
    }
    std::size_t members = 0;
    for (;;) {
      if (at == end || *at != '"' || ++members >= limits.maxMembers) return false;
      std::uint64_t name;
      if (!String(name)) return false;
      Push(name);
      SkipSpace();
      if (at == end || *at != ':') return false;
      ++at;
      SkipSpace();
      if (!Value(depth)) return false;
      SkipSpace();
      if (at == end) return false;
      if (*at == '}') {
        ++at;
        return !Repeated(mark, members) && Close(kObject, mark, members);
      }
      if (*at != ',') return false;
      ++at;
      SkipSpace();
    }
  }

  // Moves the container's words from the stack to the document's end, and
  // leaves the container's own word in their place.
  bool Close(Tag tag, std::size_t mark, std::size_t count) {
    std::vector<std::uint64_t>& words = document.words;
    const std::size_t first = wordCount, n = pendingSize - mark;
    if (count > kCountMask || first > kMaxFirst) return false;
    if (first + n > words.size()) words.resize(std::max(words.size() * 3 / 2, first + n));
    std::uint64_t* to = words.data() + first;
    const std::uint64_t* from = pending.data() + mark;
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    wordCount += n;
    pendingSize = mark;
    Push(Make(tag, count == 0 ? 0 : (std::uint64_t(first) << kCountBits) | count));
    return true;
  }

  // Whether the object whose names and values wait from `mark` on names a
  // member twice. Names are compared by their length and first bytes first:
  // most names of a document are a few letters, which that tells apart.
  bool Repeated(std::size_t mark, std::size_t members) {
    if (members < 2) return false;
    prints.clear();
    bool alike = false;
    for (std::size_t i = 0; i < members; ++i) {
      const std::uint64_t print = Print(Name(pending[mark + 2 * i]));
      if (members <= 16) {
        for (const std::uint64_t seen : prints) alike |= seen == print;
      }
      prints.push_back(print);
    }
    if (members <= 16 && !alike) return false;
    names.clear();
    for (std::size_t i = 0; i < members; ++i) names.push_back(Name(pending[mark + 2 * i]));
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) != names.end();
  }

  // A name's length and its first seven bytes.
  static std::uint64_t Print(std::string_view name) {
    std::uint64_t print = 0;
    std::memcpy(&print, name.data(), std::min<std::size_t>(name.size(), 7));
    return (print << 8) ^ (std::uint64_t(name.size()) & 0xFF) ^ (std::uint64_t(name.size()) << 56);
  }

  std::string_view Name(std::uint64_t word) const {
    const std::uint64_t payload = PayloadOf(word);
    if (TagOf(word) == kTextString) return {text + (payload >> 16), std::size_t(payload & 0xFFFF)};
    return document.decoded[std::size_t(payload)];
  }

  // A string at `at` ('"'): in place in the text if it holds no escape.
  bool String(std::uint64_t& word) {
    const char* const start = ++at;
    bool escaped = false, wide = false;
    for (;;) {
      if (at == end) return false;
      const unsigned char c = static_cast<unsigned char>(*at);
      if (c == '"') break;
      if (c < 0x20) return false;
      if (c == '\\') {
        escaped = true;
        if (++at == end) return false;
      } else if (c >= 0x80) {
        wide = true;
      }
      ++at;
    }
    const std::string_view raw(start, std::size_t(at - start));
    ++at;  // the closing quote
    if (wide && !Utf8(raw)) return false;
    if (!escaped && raw.size() <= 0xFFFF) {
      word = Make(kTextString, (std::uint64_t(start - text) << 16) | raw.size());
      return true;
    }
    std::string value;
    if (escaped ? !Unescape(raw, value) : (value.assign(raw), false)) return false;
    word = Make(kDecodedString, document.decoded.size());
    document.decoded.push_back(std::move(value));
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  static bool Code(std::string_view raw, std::size_t& i, unsigned& code) {
    if (i + 4 > raw.size()) return false;
    code = 0;
    for (int k = 0; k < 4; ++k) {
      const int digit = Hex(raw[i++]);
      if (digit < 0) return false;
      code = code * 16 + unsigned(digit);
    }
    return true;
  }

  static void Append(unsigned code, std::string& out) {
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

  static bool Unescape(std::string_view raw, std::string& out) {
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
      if (raw[i] != '\\') {
        out += raw[i++];
        continue;
      }
      const char e = raw[i + 1];  // the reader saw a character after every backslash
      i += 2;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned code;
          if (!Code(raw, i, code)) return false;
          if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
          if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low;
            if (i + 2 > raw.size() || raw[i] != '\\' || raw[i + 1] != 'u') return false;
            i += 2;
            if (!Code(raw, i, low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          Append(code, out);
          break;
        }
        default: return false;
      }
    }
    return true;
  }

  // Whether `bytes` is UTF-8: no overlong form, no surrogate, nothing past
  // U+10FFFF.
  static bool Utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const stop = p + bytes.size();
    while (p < stop) {
      const unsigned c = *p;
      if (c < 0x80) {
        ++p;
        continue;
      }
      int more;
      unsigned low = 0x80, high = 0xBF;
      if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
      } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
      } else {
        return false;
      }
      if (stop - p <= more) return false;
      if (p[1] < low || p[1] > high) return false;
      for (int k = 2; k <= more; ++k) {
        if (p[k] < 0x80 || p[k] > 0xBF) return false;
      }
      p += more + 1;
    }
    return true;
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  // A number as JSON writes it; whole ones (no fraction, no exponent) as
  // integers, as nlohmann reads them: without a sign uint64, with one
  // int64, else a double. Most numbers of a document have few digits and a
  // small exponent: their digits as a whole number and a power of ten are
  // both exact doubles, so one multiplication or division rounds them as
  // correctly as a full conversion (Clinger's fast path); the others take
  // std::from_chars.
  bool Number() {
    const char* const start = at;
    const bool negative = at < end && *at == '-';
    if (negative) ++at;
    if (at == end || !Digit(*at)) return false;
    std::uint64_t digits = 0;  // the first significant digits, as a whole number
    int significant = 0;       // how many digits `digits` holds
    bool exact = true;         // false once a significant digit did not fit
    int exponent = 0;          // of ten, applied to `digits`
    const auto take = [&](unsigned digit) {
      if (significant < 19) {
        digits = digits * 10 + digit;
        significant += digits != 0;
      } else {
        exact = false;
      }
    };
    if (*at == '0') {
      ++at;
    } else {
      while (at < end && Digit(*at)) {
        take(unsigned(*at++ - '0'));
        if (!exact) ++exponent;
      }
    }
    bool whole = true;
    if (at < end && *at == '.') {
      whole = false;
      if (++at == end || !Digit(*at)) return false;
      while (at < end && Digit(*at)) {
        take(unsigned(*at++ - '0'));
        if (exact) --exponent;
      }
    }
    if (at < end && (*at == 'e' || *at == 'E')) {
      whole = false;
      bool below = false;
      if (++at < end && (*at == '+' || *at == '-')) below = *at++ == '-';
      if (at == end || !Digit(*at)) return false;
      int written = 0;
      while (at < end && Digit(*at)) {
        if (written < 100000) written = written * 10 + (*at - '0');
        ++at;
      }
      exponent += below ? -written : written;
    }
    if (whole && exact && significant < 19) {
      // As nlohmann: without a sign unsigned, with one signed ("-0" too).
      if (!negative && digits < std::uint64_t(kSmallLimit)) {
        Push(Make(kSmallInteger, digits));
      } else if (negative && digits != 0 && digits <= std::uint64_t(kSmallLimit)) {
        Push(Make(kSmallInteger, (~digits + 1) & kPayload));
      } else {
        Push(Make(kLargeInteger, (negative ? 0 : kUnsignedFlag) | document.largeIntegers.size()));
        document.largeIntegers.push_back(negative ? ~digits + 1 : digits);
      }
      return true;
    }
    if (whole) {
      std::uint64_t positive = 0;
      std::int64_t signedValue = 0;
      const bool fits = negative ? std::from_chars(start, at, signedValue).ec == std::errc()
                                 : std::from_chars(start, at, positive).ec == std::errc();
      if (fits) {
        Push(Make(kLargeInteger, (negative ? 0 : kUnsignedFlag) | document.largeIntegers.size()));
        document.largeIntegers.push_back(negative ? std::uint64_t(signedValue) : positive);
        return true;
      }
    }
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (exact && digits <= (std::uint64_t(1) << 53) && exponent >= -22 && exponent <= 22) {
      double value = double(digits);
      value = exponent < 0 ? value / kTens[-exponent] : value * kTens[exponent];
      Push(Bits(negative ? -value : value));
      return true;
    }
    double value;
    const auto read = std::from_chars(start, at, value);
    // Beyond a double or below its least: the full reader words the one and
    // reads the other as strtod does.
    if (read.ec != std::errc() || read.ptr != at) return false;
    Push(Bits(value));
    return true;
  }

  void Push(std::uint64_t word) {
    if (pendingSize == pending.size()) pending.resize(std::max<std::size_t>(256, pending.size() * 2));
    pending[pendingSize++] = word;
  }

  CompactDocument& document;
  const JsonLimits& limits;
  const char* const text;
  const char* const end;
  const char* at = nullptr;
  std::size_t count = 0;
  std::vector<std::uint64_t> pending;  // its first pendingSize words
  std::size_t pendingSize = 0;
  std::size_t wordCount = 0;  // of document.words, in use
  std::vector<std::string_view> names;
  std::vector<std::uint64_t> prints;
};

CompactRead CompactDocument::Read(std::string_view text, const JsonLimits& limits) {
  source = text;
  words.clear();
  decoded.clear();
  largeIntegers.clear();
  valueCount = 0;
  bool read = false;
  try {
    read = Reader(*this, limits).Run();
  } catch (const std::length_error&) {
    read = false;
  }
  if (!read) {
    source = {};
    std::vector<std::uint64_t>().swap(words);
    decoded.clear();
    largeIntegers.clear();
    valueCount = 0;
    return CompactRead::kNotRead;
  }
  return CompactRead::kRead;
}

CompactJson CompactDocument::root() const {
  if (words.empty()) return CompactJson();
  return CompactJson(this, &words[0]);
}

std::size_t CompactDocument::bytes() const {
  std::size_t total = words.capacity() * sizeof(std::uint64_t) + largeIntegers.capacity() * sizeof(std::uint64_t);
  for (const std::string& s : decoded) total += sizeof s + s.capacity();
  return total;
}

CompactJson CompactJson::array() { return CompactJson(nullptr, &kEmptyWords[0]); }
CompactJson CompactJson::object() { return CompactJson(nullptr, &kEmptyWords[1]); }

std::uint64_t CompactJson::Word() const { return word ? *word : Make(kNull, 0); }

CompactJson::value_t CompactJson::type() const {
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

bool CompactJson::is_number_unsigned() const {
  const std::uint64_t w = Word();
  if (!IsTagged(w)) return false;
  return type() == value_t::number_unsigned;
}

std::size_t CompactJson::size() const {
  const std::uint64_t w = Word();
  if (!IsTagged(w)) return 1;
  switch (TagOf(w)) {
    case kNull: return 0;
    case kArray:
    case kObject: return std::size_t(CountOf(w));
    default: return 1;
  }
}

CompactJson CompactJson::operator[](std::size_t index) const {
  assert(is_array() && index < size());
  return CompactJson(document, &document->words[FirstOf(*word) + index]);
}

CompactJson CompactJson::at(std::size_t index) const {
  if (!is_array()) throw std::domain_error("at() with an index on a value that is not an array");
  if (index >= size()) throw std::out_of_range("array index " + std::to_string(index) + " is out of range");
  return (*this)[index];
}

CompactJson CompactJson::at(std::string_view key) const {
  if (!is_object()) throw std::domain_error("at() with a name on a value that is not an object");
  const const_iterator found = find(key);
  if (found == end()) throw std::out_of_range("key '" + std::string(key) + "' not found");
  return found.value();
}

CompactJson::const_iterator CompactJson::find(std::string_view key) const {
  if (!is_object()) return end();
  for (const_iterator member = begin(), last = end(); member != last; ++member) {
    if (member.key_view() == key) return member;
  }
  return end();
}

bool CompactJson::contains(std::string_view key) const { return find(key) != end(); }

// As nlohmann's: a value that is neither array nor object nor null is its
// own one element.
CompactJson::const_iterator CompactJson::begin() const {
  const std::uint64_t w = Word();
  const bool object = is_object();
  if (!object && !is_array()) return const_iterator(document, is_null() ? nullptr : word, 1);
  if (CountOf(w) == 0) return const_iterator(document, nullptr, object ? 2 : 1);
  return const_iterator(document, &document->words[FirstOf(w)], object ? 2 : 1);
}

CompactJson::const_iterator CompactJson::end() const {
  const std::uint64_t w = Word();
  const bool object = is_object();
  if (!object && !is_array()) return const_iterator(document, is_null() ? nullptr : word + 1, 1);
  if (CountOf(w) == 0) return const_iterator(document, nullptr, object ? 2 : 1);
  return const_iterator(document, &document->words[FirstOf(w)] + (object ? 2 : 1) * CountOf(w), object ? 2 : 1);
}

std::string_view CompactJson::string_view() const {
  const std::uint64_t w = Word();
  if (IsTagged(w) && TagOf(w) == kTextString) {
    const std::uint64_t payload = PayloadOf(w);
    return document->source.substr(std::size_t(payload >> 16), std::size_t(payload & 0xFFFF));
  }
  if (IsTagged(w) && TagOf(w) == kDecodedString) return document->decoded[std::size_t(PayloadOf(w))];
  throw std::domain_error("a string was expected");
}

double CompactJson::Number() const {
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
T CompactJson::get() const {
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

template bool CompactJson::get<bool>() const;
template std::string CompactJson::get<std::string>() const;
template std::string_view CompactJson::get<std::string_view>() const;
template double CompactJson::get<double>() const;
template float CompactJson::get<float>() const;
template int CompactJson::get<int>() const;
template unsigned CompactJson::get<unsigned>() const;
template long CompactJson::get<long>() const;
template unsigned long CompactJson::get<unsigned long>() const;
template long long CompactJson::get<long long>() const;
template unsigned long long CompactJson::get<unsigned long long>() const;

std::string CompactJson::const_iterator::key() const { return std::string(key_view()); }
std::string_view CompactJson::const_iterator::key_view() const { return CompactJson(document, word).string_view(); }

}  // namespace vexel
