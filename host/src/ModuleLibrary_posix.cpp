#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <stdexcept>

#include "host/ModuleLibrary.h"

namespace host {

ModuleLibrary::ModuleLibrary(const std::string& libraryPath) : path(libraryPath) {
  handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw std::runtime_error("cannot load module " + path + ": " + dlerror());
  entry = reinterpret_cast<ImportEntryFunc>(dlsym(handle, "xImportEntry"));
  if (!entry) {
    dlclose(handle);
    throw std::runtime_error("module " + path + " has no xImportEntry");
  }
}

ModuleLibrary::~ModuleLibrary() { dlclose(handle); }

std::string DefaultModulePath() {
  char self[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string("./vxm");
  dir = dir.substr(0, dir.rfind('/') + 1);
  return dir + "ImporterVexel.so";
}

}  // namespace host
