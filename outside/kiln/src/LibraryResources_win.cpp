/*
 * Lists a library's resources through three nested enumerations: types, then names, then
 * languages. One Walk record passes through the callbacks as their LONG_PTR parameter. The outer
 * two note the current type and id in it, and the innermost adds a finished resource to the list.
 * A file is first mapped as data, while a loaded library is walked in place.
 */
#include <windows.h>

#include "kiln/LibraryResources.h"
#include "marrow/utility/UTFConversion.h"

namespace Kiln {
namespace {

// `type` and `id` describe the enumeration under way and are overwritten as it moves on.
struct Walk {
  HMODULE library;
  std::vector<LibraryResource>* out;
  std::string type;
  std::uint32_t id;
};

std::string NameOf(LPCWSTR name) {
  // Such a name is a number carried in a pointer and must not be dereferenced; the number 10
  // becomes "#10".
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  const marrow::UTF16String wide(reinterpret_cast<const char16_t*>(name));
  return marrow::AsNarrow(marrow::utility::UTF16to8(wide));
}

BOOL CALLBACK OnLanguage(HMODULE library, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param) {
  auto* walk = reinterpret_cast<Walk*>(param);
  HRSRC found = FindResourceExW(library, type, name, language);
  HGLOBAL loaded = found ? LoadResource(library, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  // TRUE continues the enumeration, so a resource that cannot be fetched is skipped and the rest
  // are still listed.
  if (!bytes) return TRUE;
  LibraryResource r;
  r.type = walk->type;
  r.id = walk->id;
  r.language = language;
  r.codePage = 0;  // the resource API does not report code pages
  const DWORD size = SizeofResource(library, found);
  // The bytes are copied because the pointer leads into the library's mapping, which
  // ReadLibraryResources releases before it returns.
  r.bytes.assign(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + size);
  walk->out->push_back(std::move(r));
  return TRUE;
}

BOOL CALLBACK OnName(HMODULE library, LPCWSTR type, LPWSTR name, LONG_PTR param) {
  auto* walk = reinterpret_cast<Walk*>(param);
  if (!IS_INTRESOURCE(name)) return TRUE;  // the project names resources by number
  walk->id = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(name));
  EnumResourceLanguagesW(library, type, name, OnLanguage, param);
  return TRUE;
}

BOOL CALLBACK OnType(HMODULE library, LPWSTR type, LONG_PTR param) {
  auto* walk = reinterpret_cast<Walk*>(param);
  walk->type = NameOf(type);
  EnumResourceNamesW(library, type, OnName, param);
  return TRUE;
}

std::vector<LibraryResource> ResourcesOf(HMODULE library) {
  std::vector<LibraryResource> resources;
  Walk walk{library, &resources, std::string(), 0};
  // The callbacks run before this call returns, so the pointers to local variables stay valid. A
  // library without resources makes the call fail, which leaves the list empty.
  EnumResourceTypesW(library, OnType, reinterpret_cast<LONG_PTR>(&walk));
  return resources;
}

}  // namespace

std::optional<std::vector<LibraryResource>> ReadLibraryResources(const std::string& path) {
  const marrow::UTF16String wide = marrow::utility::UTF8to16(marrow::AsUTF8(path));
  // Mapping the file as data keeps its entry function from running.
  HMODULE library = LoadLibraryExW(reinterpret_cast<LPCWSTR>(wide.c_str()), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!library) return std::nullopt;
  std::vector<LibraryResource> resources = ResourcesOf(library);
  FreeLibrary(library);
  return resources;
}

std::optional<std::vector<LibraryResource>> ReadLoadedLibraryResources(void* instance) {
  if (!instance) return std::nullopt;
  return ResourcesOf(static_cast<HMODULE>(instance));
}

}  // namespace Kiln
