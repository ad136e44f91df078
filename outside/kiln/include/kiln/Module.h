#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kiln/Export.h"
#include "kiln/LibraryResources.h"
#include "kiln/ObjectPtr.h"
#include "marrow/Strings.h"

namespace Kiln {

// Identifies a loaded library: its HINSTANCE on Windows; elsewhere any address
// inside the library's own code or data.
using InstanceHandle = void*;

// The framework's object for one loaded plug-in library. It reads the
// library's resources once, when it is created.
class KILN_API Module {
 public:
  // Creates the module object of the library that `instance` names and stores
  // it in `out`. Answers 0, or a non-zero code (and leaves `out` empty) when
  // the library cannot be identified or its resources cannot be read.
  static int Create(InstanceHandle instance, ObjectPtr<Module, AtomicValue>& out);

  // Module objects alive in the process (for tests).
  static long LiveCount();

  virtual ~Module();

  // The bytes of resource `id` of type `type`, with their count stored in
  // `size`; null when there is no such resource. The bytes live as long as
  // the module object.
  virtual const void* GetResourceData(std::uint32_t id, const marrow::UTF16Char* type, std::int32_t* size);

 protected:
  explicit Module(std::vector<LibraryResource> libraryResources);

 private:
  std::vector<LibraryResource> resources;
};

// The path of the library file that `instance` names; empty when unknown.
std::string LibraryPathOf(InstanceHandle instance);

}  // namespace Kiln
