#pragma once
// The "key=value" text that settings and translations are written in: one
// item a line (and, where the caller asks, several on a line), '#' starting a
// comment line, Windows line ends accepted.
#include <istream>
#include <sstream>
#include <string>

namespace marrow {

// Calls `take(key, value)` for every item of `in` that has a '=', split at
// the first one; `separator` also ends an item within a line.
template <typename Take>
void ForEachKeyValue(std::istream& in, char separator, Take&& take) {
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream items(line);
    std::string item;
    while (std::getline(items, item, separator)) {
      if (!item.empty() && item.back() == '\r') item.pop_back();
      if (item.empty() || item[0] == '#') continue;
      const auto eq = item.find('=');
      if (eq == std::string::npos) continue;
      take(item.substr(0, eq), item.substr(eq + 1));
    }
  }
}

}  // namespace marrow
