#include "JsonPlace.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Json.h"

namespace vexel {
namespace {

// A reader of JSON text that only skips values and reads member names; the
// text has passed the parser, so it stops at the first surprise.
class Scanner {
 public:
  explicit Scanner(const std::string& text) : text(text) {}

  std::size_t at = 0;
  bool ok = true;

  void Space() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  }

  bool Next(char c) {
    Space();
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }

  char Peek() {
    Space();
    return at < text.size() ? text[at] : '\0';
  }

  // A string at `at`, decoded (escapes as UTF-8).
  std::string String() {
    std::string out;
    if (Peek() != '"') return Stop();
    for (++at; at < text.size() && text[at] != '"'; ++at) {
      if (text[at] != '\\') {
        out += text[at];
        continue;
      }
      if (++at >= text.size()) return Stop();
      const char e = text[at];
      if (e == 'u') {
        std::uint32_t point = Hex4();
        if (point >= 0xD800 && point < 0xDC00 && at + 2 < text.size() && text[at + 1] == '\\' && text[at + 2] == 'u') {
          at += 2;
          point = 0x10000 + ((point - 0xD800) << 10) + (Hex4() - 0xDC00);
        }
        AppendUtf8(point, out);
      } else {
        const char* from = "\"\\/bfnrt";
        const char* to = "\"\\/\b\f\n\r\t";
        for (int k = 0; from[k] != '\0'; ++k) {
          if (e == from[k]) out += to[k];
        }
      }
    }
    if (at >= text.size()) return Stop();
    ++at;
    return out;
  }

  // Skips the value at `at`, however deep, without recursion.
  void SkipValue() {
    int depth = 0;
    do {
      const char c = Peek();
      if (c == '"') {
        String();
      } else if (c == '{' || c == '[') {
        ++depth;
        ++at;
      } else if (c == '}' || c == ']') {
        --depth;
        ++at;
      } else if (c == ',' || c == ':') {
        ++at;
      } else if (c != '\0') {
        while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' && text[at] != ' ' &&
               text[at] != '\t' && text[at] != '\n' && text[at] != '\r') {
          ++at;
        }
      } else {
        Stop();
      }
    } while (ok && depth > 0);
  }

 private:
  std::string Stop() {
    ok = false;
    at = text.size();
    return {};
  }

  std::uint32_t Hex4() {
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k) {
      if (++at >= text.size()) return 0;
      const char c = text[at];
      value = value * 16 + std::uint32_t(c >= '0' && c <= '9'   ? c - '0'
                                         : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                : 0);
    }
    return value;
  }


  const std::string& text;
};

// One pass over the text that descends only into the values on the way to
// a wanted pointer and skips the rest, noting where each of those starts.
class Walk {
 public:
  Walk(const std::string& text, const std::vector<std::string>& pointers) : scan(text) {
    for (const std::string& pointer : pointers) {
      for (std::size_t k = 0; k <= pointer.size(); ++k) {
        if (k == pointer.size() || (pointer[k] == '/' && k > 0)) onTheWay.insert(pointer.substr(0, k));
      }
    }
  }

  std::unordered_map<std::string, std::size_t> found;  // pointer: where its member's name or element starts

  void Run() {
    scan.Space();
    Value("", scan.at);
  }

 private:
  void Value(const std::string& pointer, std::size_t start) {
    found[pointer] = start;
    const char c = scan.Peek();
    if (c == '{') {
      ++scan.at;
      while (scan.ok && scan.Peek() != '}') {
        scan.Space();
        const std::size_t name = scan.at;
        const std::string child = pointer + "/" + PointerToken(scan.String());
        if (!scan.Next(':')) return;
        Member(child, name);
        if (!scan.Next(',')) break;
      }
      scan.Next('}');
    } else if (c == '[') {
      ++scan.at;
      for (std::size_t i = 0; scan.ok && scan.Peek() != ']'; ++i) {
        scan.Space();
        Member(pointer + "/" + std::to_string(i), scan.at);
        if (!scan.Next(',')) break;
      }
      scan.Next(']');
    } else {
      scan.SkipValue();
    }
  }

  void Member(const std::string& pointer, std::size_t start) {
    if (onTheWay.count(pointer) != 0) {
      Value(pointer, start);
    } else {
      scan.SkipValue();
    }
  }

  Scanner scan;
  std::unordered_set<std::string> onTheWay;
};

}  // namespace

std::vector<TextPlace> PlacesOfPointers(const std::string& text, const std::vector<std::string>& pointers) {
  std::vector<TextPlace> places(pointers.size());
  if (text.empty()) return places;
  Walk walk(text, pointers);
  walk.Run();
  // The deepest value found on each pointer's way, then lines and columns
  // in one pass over the text in the order of the offsets.
  std::vector<std::pair<std::size_t, std::size_t>> offsets;  // offset, index
  for (std::size_t k = 0; k < pointers.size(); ++k) {
    std::string at = pointers[k];
    for (;;) {
      const auto hit = walk.found.find(at);
      if (hit != walk.found.end()) {
        if (hit->second < text.size()) offsets.emplace_back(hit->second, k);
        break;
      }
      if (at.empty()) break;
      at.resize(at.rfind('/'));
    }
  }
  std::sort(offsets.begin(), offsets.end());
  std::int64_t line = 1;
  std::size_t k = 0, lineStart = 0;
  for (const auto& [offset, index] : offsets) {
    for (; k < offset; ++k) {
      if (text[k] == '\n') {
        ++line;
        lineStart = k + 1;
      }
    }
    places[index] = TextPlace{line, std::int64_t(offset - lineStart) + 1};
  }
  return places;
}

TextPlace PlaceOfPointer(const std::string& text, const std::string& pointer) {
  return PlacesOfPointers(text, {pointer})[0];
}

}  // namespace vexel
