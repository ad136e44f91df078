#pragma once
// Copying UTF-8 text into fixed fields of host records.
#include <cstddef>
#include <cstring>
#include <string>

namespace ImporterVexel {

// Copies as much of `text` as fits into `field` (of `capacity` bytes) with a
// terminating zero, cutting only between whole UTF-8 characters.
inline void CopyTextField(char* field, std::size_t capacity, const std::string& text) {
  if (capacity == 0) return;
  std::size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
  if (length < text.size()) {
    // Step back over continuation bytes to the start of the cut character.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

}  // namespace ImporterVexel
