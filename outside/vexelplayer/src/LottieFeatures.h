#pragma once
// What a Lottie document asks for and rlottie does not draw, said as
// warnings for the checker rather than left for a person to find in the
// frames.
#include <vector>

#include <nlohmann/json.hpp>

#include "CompactJson.h"
#include "Json.h"

#include "Movie.h"

namespace vexel {

// Adds to `warnings` one warning per layer and feature that rlottie ignores
// (text, expressions, blend modes, effects, layer styles, slots, 3-D layers,
// merge paths and the other shape modifiers it lacks, ...): where names the
// layer by its "nm" and its index, the message says what is not drawn and
// gives the JSON pointer of its first place.
void WarnOfUndrawnFeatures(const CompactJson& root, std::vector<LoadWarning>& warnings);
// The same of a parsed tree, through a compact copy of it.
void WarnOfUndrawnFeatures(const OrderedJson& root, std::vector<LoadWarning>& warnings);

}  // namespace vexel
