/*
 * Turns a module handle into the UTF-8 path of its file, or an empty string on failure.
 */
#include <windows.h>

#include "kiln/Module.h"
#include "marrow/utility/UTFConversion.h"

namespace Kiln {

std::string LibraryPathOf(InstanceHandle instance) {
  if (!instance) return std::string();
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(instance), buffer, DWORD(sizeof buffer / sizeof buffer[0]));
  if (length == 0) return std::string();
  // wchar_t has 16 bits on Windows, so the buffer can be read as UTF-16.
  const marrow::UTF16String wide(reinterpret_cast<const char16_t*>(buffer), length);
  return marrow::AsNarrow(marrow::utility::UTF16to8(wide));
}

}  // namespace Kiln
