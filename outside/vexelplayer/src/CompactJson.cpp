#include "CompactJson.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <limits>
#include <system_error>

namespace vexel {
namespace {

using namespace compact_words;

constexpr std::size_t kMaxNames = 0xFFFF;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kLittleEndian = false;
#else
constexpr bool kLittleEndian = true;
#endif

std::size_t Slot(std::uint64_t print, std::size_t tableSize) {
  return std::size_t((print * 0x9E3779B97F4A7C15ull) >> 40) & (tableSize - 1);
}

constexpr std::uint64_t kEmptyArray = Make(kArray, 0);
constexpr std::uint64_t kEmptyObject = Make(kObject, 0);
const std::uint64_t kEmptyWords[2] = {kEmptyArray, kEmptyObject};

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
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

    at = text;
    SkipSpace();
    if (!Value(0)) return false;
    SkipSpace();
    if (at != end) return false;
    document.rootWord = pending[0];
    document.hasRoot = true;
    document.valueCount = count;
    document.largest = largest;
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
        Seen(Name(word));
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
    bool flat = true;
    for (;;) {
      if (!Value(depth)) return false;
      const std::uint64_t element = pending[pendingSize - 1];
      flat &= !(IsTagged(element) && (TagOf(element) == kArray || TagOf(element) == kObject));
      ++elements;
      SkipSpace();
      if (at == end) return false;
      if (*at == ']') {
        ++at;
        return Close(kArray, mark, elements, flat);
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
      int number = KnownShortName();
      if (number < 0) {
        std::uint64_t name;
        if (!String(name)) return false;
        number = Intern(Name(name));
        if (number < 0) return false;
      }
      Push(std::uint64_t(number));
      SkipSpace();
      if (at == end || *at != ':') return false;
      ++at;
      SkipSpace();
      if (!Value(depth)) return false;
      const std::uint64_t value = pending[pendingSize - 1];
      if (IsTagged(value) && TagOf(value) == kArray) {
        std::vector<std::size_t>& elements = document.arrayElements;
        if (elements.size() <= std::size_t(number)) elements.resize(std::size_t(number) + 1, 0);
        elements[std::size_t(number)] += std::size_t(CountOf(value));
      }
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
  // leaves the container's own word in their place: an object's names'
  // numbers first, four to a word, then its values.
  bool Close(Tag tag, std::size_t mark, std::size_t count, bool flat = false) {
    const std::size_t n = tag == kObject ? NameWords(count) + count : pendingSize - mark;
    if (count > kCountMask) return false;
    std::uint64_t* to = nullptr;
    std::uint64_t first = 0;
    if (n > 0) {
      std::vector<std::uint64_t*>& chunks = document.chunks;
      if (n > kChunkWords || document.chunkUsed + n > kChunkWords) {
        if ((chunks.size() + 1) << kChunkShift > kMaxFirst) return false;
        const std::size_t words = std::max(n, kChunkWords);
        chunks.reserve(chunks.size() + 1);
        auto* const block = static_cast<std::uint64_t*>(std::malloc(words * sizeof(std::uint64_t)));
        if (!block) throw std::bad_alloc();
        chunks.push_back(block);
        document.chunkUsed = n > kChunkWords ? kChunkWords : 0;  // a block of its own is full
        if (n > kChunkWords) {
          to = block;
          first = std::uint64_t(chunks.size() - 1) << kChunkShift;
        }
      }
      if (!to) {
        to = chunks.back() + document.chunkUsed;
        first = (std::uint64_t(chunks.size() - 1) << kChunkShift) | document.chunkUsed;
        document.chunkUsed += n;
      }
      document.wordCount += n;
    }
    const std::uint64_t* from = pending.data() + mark;
    if (tag == kObject) {
      std::uint64_t* const values = to + NameWords(count);
      for (std::size_t w = 0; w < NameWords(count); ++w) to[w] = 0;
      for (std::size_t i = 0; i < count; ++i) {
        to[i / 4] |= from[2 * i] << (16 * (i % 4));
        values[i] = from[2 * i + 1];
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    }
    pendingSize = mark;
    Push(Make(tag, count == 0 ? 0 : (std::uint64_t(first) << kCountBits) | count | (flat ? kFlatFlag : 0)));
    return true;
  }

  // Keeps the print of a string value of up to seven bytes, while there
  // are few of them.
  void Seen(std::string_view value) {
    if (value.size() > 7 || document.shortStringsOverflow) return;
    std::vector<std::uint64_t>& set = document.shortStrings;
    if (set.empty()) set.assign(64, 0);
    const std::uint64_t print = Print(value) | 1;  // 0 marks a free slot
    std::size_t slot = Slot(print, set.size());
    while (set[slot] != 0) {
      if (set[slot] == print) return;
      slot = (slot + 1) & (set.size() - 1);
    }
    if (++document.shortStringCount > kMaxShortStrings) {
      document.shortStringsOverflow = true;
      return;
    }
    set[slot] = print;
    if (document.shortStringCount * 2 > set.size()) {
      std::vector<std::uint64_t> larger(set.size() * 2, 0);
      for (const std::uint64_t held : set) {
        if (held == 0) continue;
        std::size_t at = Slot(held, larger.size());
        while (larger[at] != 0) at = (at + 1) & (larger.size() - 1);
        larger[at] = held;
      }
      set.swap(larger);
    }
  }
  static constexpr std::size_t kMaxShortStrings = 4096;

  // Print(name), for a name in the text read eight bytes at once.
  std::uint64_t PrintInText(std::string_view name) const {
    if (!kLittleEndian || name.data() < text || name.data() + 8 > end) return Print(name);
    std::uint64_t bytes;
    std::memcpy(&bytes, name.data(), 8);
    const std::size_t kept = std::min<std::size_t>(name.size(), 7);
    const std::uint64_t print = kept == 0 ? 0 : bytes & (~0ull >> (64 - 8 * kept));
    return (print << 8) ^ (std::uint64_t(name.size()) & 0xFF) ^ (std::uint64_t(name.size()) << 56);
  }

  // The number of the member name at `at` ('"') where it is one of up to
  // seven plain bytes already numbered, read at one look at eight bytes
  // (`at` then past it); else -1, nothing read. Most names of a document
  // are such.
  int KnownShortName() {
    if (!kLittleEndian || end - at < 9 || document.nameTable.empty()) return -1;
    std::uint64_t bytes;
    std::memcpy(&bytes, at + 1, 8);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    const auto zeroIn = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    // The top bit of each byte that is a quote, a backslash, a control
    // character or not ASCII: the first of them ends a plain name.
    const std::uint64_t special = zeroIn(bytes ^ (0x22 * kOnes)) | zeroIn(bytes ^ (0x5C * kOnes)) |
                                  ((bytes - 0x20 * kOnes) & ~bytes & kHighs) | (bytes & kHighs);
    if (special == 0) return -1;
    const int length = __builtin_ctzll(special) / 8;
    if (at[1 + length] != '"') return -1;
    const std::uint64_t print = (length == 0 ? 0 : (bytes & (~0ull >> (64 - 8 * length))) << 8) ^
                                std::uint64_t(length) ^ (std::uint64_t(length) << 56);
    const std::vector<NameSlot>& table = document.nameTable;
    for (std::size_t slot = Slot(print, table.size());; slot = (slot + 1) & (table.size() - 1)) {
      const NameSlot held = table[slot];
      if (held.held == 0) return -1;
      if (held.print == print) {
        at += length + 2;
        return int(held.held - 1);
      }
    }
  }

  // The number of `name`, numbered now if it is new; -1 past the numbers
  // a name's two bytes hold. The table keeps each name's print beside its
  // number: a name of up to seven bytes is its print.
  int Intern(std::string_view name) {
    std::vector<NameSlot>& table = document.nameTable;
    if (table.empty()) table.assign(256, NameSlot{0, 0});
    const std::uint64_t print = PrintInText(name);
    std::size_t slot = Slot(print, table.size());
    for (;; slot = (slot + 1) & (table.size() - 1)) {
      const NameSlot held = table[slot];
      if (held.held == 0) break;
      if (held.print == print && (name.size() <= 7 || document.names[held.held - 1] == name)) {
        return int(held.held - 1);
      }
    }
    if (document.names.size() >= kMaxNames) return -1;
    document.names.push_back(name);
    document.namePrints.push_back(print);
    table[slot] = NameSlot{print, std::uint32_t(document.names.size())};
    if (document.names.size() * 2 > table.size()) {
      std::vector<NameSlot> larger(table.size() * 2, NameSlot{0, 0});
      for (const NameSlot& held : table) {
        if (held.held == 0) continue;
        std::size_t at = Slot(held.print, larger.size());
        while (larger[at].held != 0) at = (at + 1) & (larger.size() - 1);
        larger[at] = held;
      }
      table.swap(larger);
    }
    return int(document.names.size() - 1);
  }

  // Whether the object whose names' numbers and values wait from `mark` on
  // names a member twice.
  bool Repeated(std::size_t mark, std::size_t members) {
    if (members < 2) return false;
    if (members <= 16) {
      for (std::size_t i = 1; i < members; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
          if (pending[mark + 2 * i] == pending[mark + 2 * j]) return true;
        }
      }
      return false;
    }
    numbers.clear();
    for (std::size_t i = 0; i < members; ++i) numbers.push_back(pending[mark + 2 * i]);
    std::sort(numbers.begin(), numbers.end());
    return std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end();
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
          AppendUtf8(code, out);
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
    const bool negative = *at == '-';
    if (negative) ++at;
    const char* const digitsStart = at;
    std::uint64_t digits = 0;  // every digit, fraction included, as a whole number
    if (at == end || !Digit(*at)) return false;
    if (*at == '0') {
      ++at;
    } else {
      Digits(digits);
    }
    std::ptrdiff_t written = at - digitsStart;  // digits so far
    int exponent = 0;                           // of ten, applied to `digits`
    bool whole = true;
    if (at < end && *at == '.') {
      whole = false;
      if (++at == end || !Digit(*at)) return false;
      const char* const fraction = at;
      Digits(digits);
      written += at - fraction;
      exponent = -int(at - fraction);
    }
    if (at < end && (*at == 'e' || *at == 'E')) {
      whole = false;
      bool below = false;
      if (++at < end && (*at == '+' || *at == '-')) below = *at++ == '-';
      if (at == end || !Digit(*at)) return false;
      int power = 0;
      while (at < end && Digit(*at)) {
        if (power < 100000) power = power * 10 + (*at - '0');
        ++at;
      }
      exponent += below ? -power : power;
    }
    // Up to 19 digits, `digits` holds them all exactly.
    const bool exact = written <= 19;
    if (whole && written < 19) {
      largest = std::max(largest, double(digits));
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
        largest = std::max(largest, negative ? -double(signedValue) : double(positive));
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
      largest = std::max(largest, value);
      Push(Bits(negative ? -value : value));
      return true;
    }
    double value;
    const auto read = std::from_chars(start, at, value);
    // Beyond a double or below its least: the full reader words the one and
    // reads the other as strtod does.
    if (read.ec != std::errc() || read.ptr != at) return false;
    largest = std::max(largest, std::fabs(value));
    Push(Bits(value));
    return true;
  }

  // Reads the digits at `at` onto `digits` (which wraps past 19 digits:
  // the caller counts them), eight at a time where the text holds eight
  // more bytes: the bytes that are digits found and added up at once.
  void Digits(std::uint64_t& digits) {
    if constexpr (kLittleEndian) {
      while (end - at >= 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, at, 8);
        const std::uint64_t values = chunk - 0x3030303030303030ull;
        // The top bit of each byte that is below '0' or above '9'.
        const std::uint64_t others = (values | (values + 0x7676767676767676ull)) & 0x8080808080808080ull;
        const int taken = others ? __builtin_ctzll(others) / 8 : 8;
        if (taken == 0) return;
        // The digits taken, first the most significant, in the top bytes.
        std::uint64_t v = values << (8 * (8 - taken));
        v = (v * 10) + (v >> 8);  // pairs
        v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
             (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
            32;  // the eight as one number
        digits = digits * kPowers[taken] + v;
        at += taken;
        if (taken < 8) return;
      }
    }
    while (at < end && Digit(*at)) digits = digits * 10 + unsigned(*at++ - '0');
  }
  static constexpr std::uint64_t kPowers[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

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
  double largest = 0;
  std::vector<std::uint64_t> pending;  // its first pendingSize words
  std::size_t pendingSize = 0;
  std::vector<std::uint64_t> numbers;
};

void CompactDocument::FreeChunks() {
  for (std::uint64_t* block : chunks) std::free(block);
  std::vector<std::uint64_t*>().swap(chunks);
  chunkUsed = kChunkWords;
  wordCount = 0;
  rootWord = 0;
  hasRoot = false;
}

CompactRead CompactDocument::Read(std::string_view text, const JsonLimits& limits) {
  source = text;
  FreeChunks();
  decoded.clear();
  largeIntegers.clear();
  names.clear();
  namePrints.clear();
  nameTable.clear();
  arrayElements.clear();
  shortStrings.clear();
  shortStringCount = 0;
  shortStringsOverflow = false;
  valueCount = 0;
  largest = 0;
  bool read = false;
  try {
    read = Reader(*this, limits).Run();
  } catch (const std::length_error&) {
    read = false;
  }
  if (!read) {
    source = {};
    FreeChunks();
    decoded.clear();
    largeIntegers.clear();
      names.clear();
    namePrints.clear();
    nameTable.clear();
    arrayElements.clear();
    shortStrings.clear();
    valueCount = 0;
    return CompactRead::kNotRead;
  }
  return CompactRead::kRead;
}


void CompactDocument::Clear() {
  FreeChunks();
  source = {};
  std::deque<std::string>().swap(decoded);
  std::vector<std::uint64_t>().swap(largeIntegers);
  std::vector<std::string_view>().swap(names);
  std::vector<std::uint64_t>().swap(namePrints);
  std::vector<NameSlot>().swap(nameTable);
  std::vector<std::size_t>().swap(arrayElements);
  std::vector<std::uint64_t>().swap(shortStrings);
  shortStringCount = 0;
  shortStringsOverflow = false;
  valueCount = 0;
  largest = 0;
}

CompactJson CompactDocument::root() const {
  if (!hasRoot) return CompactJson();
  return CompactJson(this, &rootWord);
}

bool CompactDocument::MayHoldString(std::string_view value) const {
  if (value.size() > 7 || shortStringsOverflow) return true;
  if (shortStrings.empty()) return false;
  const std::uint64_t print = Print(value) | 1;
  for (std::size_t slot = Slot(print, shortStrings.size());; slot = (slot + 1) & (shortStrings.size() - 1)) {
    if (shortStrings[slot] == 0) return false;
    if (shortStrings[slot] == print) return true;
  }
}

std::size_t CompactDocument::ArrayElementsNamed(std::string_view name) const {
  const int number = NameNumber(name);
  return number < 0 || std::size_t(number) >= arrayElements.size() ? 0 : arrayElements[std::size_t(number)];
}

int CompactDocument::NameNumber(std::string_view name) const {
  if (nameTable.empty()) return -1;
  for (std::size_t slot = Slot(Print(name), nameTable.size());; slot = (slot + 1) & (nameTable.size() - 1)) {
    const std::uint32_t held = nameTable[slot].held;
    if (held == 0) return -1;
    if (names[held - 1] == name) return int(held - 1);
  }
}

std::size_t CompactDocument::bytes() const {
  std::size_t total = wordCount * sizeof(std::uint64_t) + largeIntegers.capacity() * sizeof(std::uint64_t) +
                      names.capacity() * sizeof(std::string_view) + nameTable.capacity() * sizeof(NameSlot);
  for (const std::string& s : decoded) total += sizeof s + s.capacity();
  return total;
}

// Every block before `block` holds words of containers that ended before
// the one whose elements lie in `block` ended: all handed already.
void CompactDocument::Drain::GiveBackBefore(std::size_t block) {
  for (; givenBack < block; ++givenBack) {
    std::free(document.chunks[givenBack]);
    document.chunks[givenBack] = nullptr;
  }
}

CompactJson CompactJson::array() { return CompactJson(nullptr, &kEmptyWords[0]); }
CompactJson CompactJson::object() { return CompactJson(nullptr, &kEmptyWords[1]); }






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
  if (!is_object() || empty() || !document) return end();
  const std::uint64_t print = Print(key);
  const std::uint64_t w = *word;
  const std::uint64_t* const names = document->At(FirstOf(w));
  const std::uint64_t* const prints = document->namePrints.data();
  const std::size_t members = std::size_t(CountOf(w));
  for (std::size_t i = 0; i < members; ++i) {
    const std::uint16_t number = std::uint16_t(names[i / 4] >> (16 * (i % 4)));
    if (prints[number] == print && (key.size() <= 7 || document->names[number] == key)) {
      return const_iterator(document, names + NameWords(members) + i, names, i);
    }
  }
  return end();
}

bool CompactJson::contains(std::string_view key) const { return find(key) != end(); }

std::string_view CompactJson::string_view() const {
  const std::uint64_t w = Word();
  if (IsTagged(w) && TagOf(w) == kTextString) {
    const std::uint64_t payload = PayloadOf(w);
    return document->source.substr(std::size_t(payload >> 16), std::size_t(payload & 0xFFFF));
  }
  if (IsTagged(w) && TagOf(w) == kDecodedString) return document->decoded[std::size_t(PayloadOf(w))];
  throw std::domain_error("a string was expected");
}



}  // namespace vexel
