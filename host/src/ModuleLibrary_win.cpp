/*
 * Loads the importer module through the Windows loader and releases it on destruction; the default
 * module is the one in the running program's folder.
 */
#include <windows.h>

#include <stdexcept>

#include "host/ModuleLibrary.h"
#include "marrow/utility/UTFConversion.h"

namespace host {

ModuleLibrary::ModuleLibrary(const std::string& libraryPath) : path(libraryPath) {
  // Paths are UTF-8 inside the program, while LoadLibraryW takes UTF-16.
  const marrow::UTF16String wide = marrow::utility::UTF8to16(marrow::AsUTF8(path));
  HMODULE library = LoadLibraryW(reinterpret_cast<LPCWSTR>(wide.c_str()));
  if (!library) throw std::runtime_error("cannot load module " + path + ": error " + std::to_string(GetLastError()));
  handle = library;
  entry = reinterpret_cast<ImportEntryFunc>(reinterpret_cast<void*>(GetProcAddress(library, "xImportEntry")));
  if (!entry) {
    // The destructor does not run after a throw here, so the library is freed first.
    FreeLibrary(library);
    throw std::runtime_error("module " + path + " has no xImportEntry");
  }
}

ModuleLibrary::~ModuleLibrary() { FreeLibrary(static_cast<HMODULE>(handle)); }

std::string DefaultModulePath() {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, DWORD(sizeof buffer / sizeof buffer[0]));
  marrow::UTF16String self(reinterpret_cast<const char16_t*>(buffer), length);
  // Keeps the last separator, so the file name can be appended directly. With no separator, npos +
  // 1 wraps to 0 and the folder is empty.
  self = self.substr(0, self.find_last_of(u"\\/") + 1);
  return marrow::AsNarrow(marrow::utility::UTF16to8(self)) + "ImporterVexel.dll";
}

}  // namespace host
