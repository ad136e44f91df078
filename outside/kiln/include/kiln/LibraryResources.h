#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kiln/Export.h"

namespace Kiln {

// One resource of a library file: a type name, a numeric id, its language and
// code page, and its bytes.
struct LibraryResource {
  std::string type;
  std::uint32_t id = 0;
  std::uint16_t language = 0;
  std::uint16_t codePage = 0;  // 0 where the platform does not say (Windows)
  std::vector<std::uint8_t> bytes;
};

// Reads every resource of the library file at `path` without loading it as
// code: on Windows the resources of the PE file, elsewhere the ".kiln_rsrc"
// section of the ELF file. Answers an empty list when the file has none and
// nothing when it cannot be read as a library.
KILN_API std::optional<std::vector<LibraryResource>> ReadLibraryResources(const std::string& path);

// Reads the resources of a library that is mapped into this process, named by
// its instance handle (on Windows its module handle). On Windows they come
// from the mapped image and no library is loaded or freed, so a library's
// entry function may call it under the loader lock; elsewhere from the file.
KILN_API std::optional<std::vector<LibraryResource>> ReadLoadedLibraryResources(void* instance);

}  // namespace Kiln
