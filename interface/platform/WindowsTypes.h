#pragma once
// The Windows types the module's interfaces use: the real ones on Windows,
// layout-identical stand-ins elsewhere.
#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
struct RECT {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};
#endif

static_assert(sizeof(RECT) == 16, "RECT is left, top, right, bottom as 32-bit integers");
