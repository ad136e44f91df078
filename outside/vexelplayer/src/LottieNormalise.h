#pragma once
// The engine's pass over a Lottie document before its header is checked and
// rlottie reads it: what exporters write and Debian's rlottie 0.1 refuses, or
// draws otherwise than the exporter showed, is rewritten as rlottie reads it.
// Every change is a note for the checker, placed by its JSON pointer.
#include <array>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Json.h"
#include "Movie.h"

namespace vexel {

// Within this distance of a whole number, the composition's "ip" or "op"
// counts as that number: exporters write float noise such as 159.999986.
inline constexpr double kFrameSnap = 0.001;

// The version a document without one is read as: a current export.
inline constexpr const char* kSuppliedVersion = "5.0.0";

// Whether exporter version `version` ("4.1.8") is below `minimum`, decided
// part by part as lottie-web decides it: a part that is not a number decides
// nothing, and a version equal to the minimum or undecided is not below it.
bool LottieVersionOlderThan(std::string_view version, const std::array<double, 3>& minimum);

// Rewrites `root`, a Lottie document as parsed, in place. Adds a note to
// `notes` for each change, and one for each member the parse found twice
// (`duplicates`: the first value was dropped). Never throws but bad_alloc.
void NormaliseLottie(OrderedJson& root, const DuplicateMembers& duplicates, std::vector<LoadWarning>& notes);

}  // namespace vexel
