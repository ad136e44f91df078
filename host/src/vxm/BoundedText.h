#pragma once
// Text built into a caller's fixed buffer, without allocating, so that a
// signal handler may build the file names it removes. Each call keeps the
// buffer NUL-terminated and answers false when the text does not fit.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vxm {

// Appends `length` bytes of `text` at `at`.
inline bool AppendText(char* out, std::size_t capacity, std::size_t& at, const char* text, std::size_t length) {
  if (at + length + 1 > capacity) return false;
  std::memcpy(out + at, text, length);
  at += length;
  out[at] = '\0';
  return true;
}

// Appends `value` in decimal, padded with `pad` in front to `width` characters.
inline bool AppendNumber(char* out, std::size_t capacity, std::size_t& at, std::uint64_t value,
                         std::size_t width = 0, char pad = '0') {
  char digits[20];  // UINT64_MAX has 20
  std::size_t count = 0;
  do {
    digits[count++] = char('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (std::size_t k = count; k < width; ++k) {
    if (!AppendText(out, capacity, at, &pad, 1)) return false;
  }
  for (std::size_t k = count; k > 0; --k) {
    if (!AppendText(out, capacity, at, &digits[k - 1], 1)) return false;
  }
  return true;
}

}  // namespace vxm
