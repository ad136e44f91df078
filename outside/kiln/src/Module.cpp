/*
 * Creates a plug-in library's module object and looks up resources in the list it holds. Create
 * goes step by step from path to resources to object, with a code for each kind of failure: 1, 2
 * or 3.
 */
#include "kiln/Module.h"

#include <atomic>
#include <new>

#include "marrow/utility/UTFConversion.h"

namespace Kiln {
namespace {
std::atomic<long> gLiveModules{0};
}

int Module::Create(InstanceHandle instance, ObjectPtr<Module, AtomicValue>& out) {
  const std::string path = LibraryPathOf(instance);
  // The path serves here only to show that the library can be identified.
  if (path.empty()) return 1;
  // From the mapped image: this runs in the library's entry function.
  auto resources = ReadLoadedLibraryResources(instance);
  if (!resources) return 2;
  Module* module = new (std::nothrow) Module(std::move(*resources));
  if (!module) return 3;
  try {
    out.Reset(module);
  } catch (const std::bad_alloc&) {
    // Reset has already deleted the module when it throws, so deleting it here would free it
    // twice.
    return 3;
  }
  return 0;
}

long Module::LiveCount() { return gLiveModules.load(); }

Module::Module(std::vector<LibraryResource> libraryResources) : resources(std::move(libraryResources)) {
  gLiveModules.fetch_add(1);
}

Module::~Module() { gLiveModules.fetch_sub(1); }

// The first entry with this type and id wins, whatever its language. On a miss `size` is left
// untouched.
const void* Module::GetResourceData(std::uint32_t id, const marrow::UTF16Char* type, std::int32_t* size) {
  if (!type) return nullptr;
  const std::string wanted = marrow::AsNarrow(marrow::utility::UTF16to8(type));
  for (const LibraryResource& r : resources) {
    if (r.id != id || r.type != wanted) continue;
    if (size) *size = static_cast<std::int32_t>(r.bytes.size());
    return r.bytes.data();
  }
  return nullptr;
}

}  // namespace Kiln
