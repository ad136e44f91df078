/*
 * Loads the importer module with the dynamic loader for as long as the object lives, and finds the
 * default module from the running program's own location.
 */
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <stdexcept>

#include "host/ModuleLibrary.h"

namespace host {

ModuleLibrary::ModuleLibrary(const std::string& libraryPath) : path(libraryPath) {
  // RTLD_NOW makes unresolved functions fail here rather than at a later call.
  handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw std::runtime_error("cannot load module " + path + ": " + dlerror());
  entry = reinterpret_cast<ImportEntryFunc>(dlsym(handle, "xImportEntry"));
  if (!entry) {
    // A throwing constructor gets no destructor call, so the handle is closed by hand.
    dlclose(handle);
    throw std::runtime_error("module " + path + " has no xImportEntry");
  }
}

ModuleLibrary::~ModuleLibrary() { dlclose(handle); }

std::string DefaultModulePath() {
  char self[PATH_MAX] = {};
  // readlink adds no terminating NUL, so the length n bounds the string.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string("./vxm");
  dir = dir.substr(0, dir.rfind('/') + 1);
  const std::string beside = dir + "ImporterVexel.so";
  if (access(beside.c_str(), F_OK) == 0) return beside;
#ifdef VXM_INSTALL_LIBDIR
  // An installed program sits in bin/, the module in the library folder.
  const std::string installed = dir + "../" VXM_INSTALL_LIBDIR "/ImporterVexel.so";
  if (access(installed.c_str(), F_OK) == 0) return installed;
#endif
  // With no file found, this path goes on to the loader, whose error then names it.
  return beside;
}

}  // namespace host
