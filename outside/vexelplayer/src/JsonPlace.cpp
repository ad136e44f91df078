#include "JsonPlace.h"

#include <cstddef>
#include <vector>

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
        Utf8(point, out);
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

  static void Utf8(std::uint32_t p, std::string& out) {
    if (p < 0x80) {
      out += char(p);
    } else if (p < 0x800) {
      out += char(0xC0 | (p >> 6));
      out += char(0x80 | (p & 0x3F));
    } else if (p < 0x10000) {
      out += char(0xE0 | (p >> 12));
      out += char(0x80 | ((p >> 6) & 0x3F));
      out += char(0x80 | (p & 0x3F));
    } else {
      out += char(0xF0 | (p >> 18));
      out += char(0x80 | ((p >> 12) & 0x3F));
      out += char(0x80 | ((p >> 6) & 0x3F));
      out += char(0x80 | (p & 0x3F));
    }
  }

  const std::string& text;
};

// The pointer's reference tokens, "~1" and "~0" read back as "/" and "~".
std::vector<std::string> Tokens(const std::string& pointer) {
  std::vector<std::string> tokens;
  for (std::size_t k = 0; k < pointer.size(); ++k) {
    if (pointer[k] == '/') {
      tokens.emplace_back();
    } else if (tokens.empty()) {
      return {};  // not a pointer
    } else if (pointer[k] == '~' && k + 1 < pointer.size() && (pointer[k + 1] == '0' || pointer[k + 1] == '1')) {
      tokens.back() += pointer[++k] == '0' ? '~' : '/';
    } else {
      tokens.back() += pointer[k];
    }
  }
  return tokens;
}

bool Index(const std::string& token, std::size_t& index) {
  if (token.empty() || token.size() > 18 || (token.size() > 1 && token[0] == '0')) return false;
  index = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return false;
    index = index * 10 + std::size_t(c - '0');
  }
  return true;
}

}  // namespace

TextPlace PlaceOfPointer(const std::string& text, const std::string& pointer) {
  Scanner scan(text);
  scan.Space();
  std::size_t place = scan.at;  // of the deepest value found so far
  for (const std::string& token : Tokens(pointer)) {
    std::size_t value = 0, name = 0;
    bool found = false;
    if (scan.Peek() == '{') {
      ++scan.at;
      // Every member, so that the last of a name counts.
      while (scan.ok && scan.Peek() != '}') {
        scan.Space();
        const std::size_t start = scan.at;
        const std::string key = scan.String();
        if (!scan.Next(':')) break;
        scan.Space();
        if (key == token) {
          found = true;
          name = start;
          value = scan.at;
        }
        scan.SkipValue();
        if (!scan.Next(',')) break;
      }
    } else if (scan.Peek() == '[') {
      std::size_t wanted = 0;
      if (!Index(token, wanted)) break;
      ++scan.at;
      for (std::size_t i = 0; scan.ok && scan.Peek() != ']'; ++i) {
        scan.Space();
        if (i == wanted) {
          found = true;
          name = value = scan.at;
          break;
        }
        scan.SkipValue();
        if (!scan.Next(',')) break;
      }
    }
    if (!found || !scan.ok) break;
    place = name;
    scan.at = value;
  }
  if (place >= text.size()) return {};
  TextPlace at;
  at.line = 1;
  std::size_t lineStart = 0;
  for (std::size_t k = 0; k < place; ++k) {
    if (text[k] == '\n') {
      ++at.line;
      lineStart = k + 1;
    }
  }
  at.column = std::int64_t(place - lineStart) + 1;
  return at;
}

}  // namespace vexel
