#pragma once
// Loads an importer module by path, as a host does, and finds its entry point.
#include <cstdint>
#include <string>

#include "platform/hostrecords/StdParms.h"

namespace host {

// Exactly the exported function's type: a call through any other is undefined.
using ImportEntryFunc = std::int32_t (*)(std::int32_t selector, imStdParms* stdParms, void* param1, void* param2);

class ModuleLibrary {
 public:
  // Loads the library; throws std::runtime_error, naming the path and the
  // platform's reason, when it cannot be loaded or has no xImportEntry.
  explicit ModuleLibrary(const std::string& path);
  ~ModuleLibrary();
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  std::int32_t Call(std::int32_t selector, void* stdParms, void* param1, void* param2) const {
    return entry(selector, static_cast<imStdParms*>(stdParms), param1, param2);
  }
  const std::string& Path() const { return path; }

 private:
  std::string path;
  void* handle = nullptr;
  ImportEntryFunc entry = nullptr;
};

// Where the module sits by default: beside the running program, or where an
// installed one keeps it (the library folder beside its bin/).
std::string DefaultModulePath();

}  // namespace host
