#pragma once
// What a pass over a Lottie document tells the checker, bounded: a document
// of ten thousand layers may have a finding in each.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Movie.h"

namespace vexel {

class LottieFindings {
 public:
  // Adds to `list` findings of `kind`; past kMaxWarnings of them, Close()
  // counts the rest as `more` ("changes": "12 more changes").
  LottieFindings(std::vector<LoadWarning>& list, LoadWarning::Kind kind, const char* more)
      : list(list), kind(kind), more(more) {}

  // `pointer`: the value's place where `where` is not that place.
  void Add(std::string where, std::string message, std::string pointer = "") {
    if (++count > kMaxWarnings) return;
    list.push_back({std::move(where), std::move(message), kind, std::move(pointer)});
  }

  // Counts `n` findings that were dropped before they came here.
  void Skip(std::size_t n) { count += n; }

  void Close() {
    if (count > kMaxWarnings) list.push_back({"", std::to_string(count - kMaxWarnings) + " more " + more, kind});
  }

 private:
  std::vector<LoadWarning>& list;
  LoadWarning::Kind kind;
  const char* more;
  std::size_t count = 0;
};

}  // namespace vexel
