/*
 * Asks dladdr which loaded file holds the given address; failure gives an empty path.
 */
#include <dlfcn.h>

#include "kiln/Module.h"

namespace Kiln {

std::string LibraryPathOf(InstanceHandle instance) {
  Dl_info info{};
  if (!instance || dladdr(instance, &info) == 0 || !info.dli_fname) return std::string();
  return info.dli_fname;
}

}  // namespace Kiln
