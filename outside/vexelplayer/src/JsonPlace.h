#pragma once
// Where a JSON pointer's value stands in the document's text, for messages
// that name a line and a column as compilers do.
#include <cstdint>
#include <string>
#include <vector>

namespace vexel {

struct TextPlace {
  std::int64_t line = 0;  // 1-based; 0: no place
  std::int64_t column = 0;  // 1-based, in bytes
};

// The place of the value `pointer` names in `text` (one JSON document, as
// the parser accepted it): for a member of an object, its name; for an
// element of an array, its first character; for "", the document's. Where
// the pointer leads to nothing (a member that is missing), the place of the
// deepest value on its way. An object naming a member twice counts its last,
// as the parser does. Empty text has no place. The pass descends only into
// the values on the pointers' way and skips the others.
TextPlace PlaceOfPointer(const std::string& text, const std::string& pointer);
// The places of many pointers, in one pass over the text.
std::vector<TextPlace> PlacesOfPointers(const std::string& text, const std::vector<std::string>& pointers);

}  // namespace vexel
