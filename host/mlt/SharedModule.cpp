#include "SharedModule.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "host/MovieOpening.h"

namespace vxmmlt {
namespace {

struct Loaded {
  host::HostSuites suites;
  host::ImporterHost host;
  explicit Loaded(const std::string& path) : host(path, suites) {}
};

// Guarded by `mutex`. Never destroyed with the library's statics, so a producer
// closed after the at-exit unload still finds a consistent (empty) state.
struct State {
  std::mutex mutex;
  Loaded* loaded = nullptr;
  std::set<ModuleFile*> open;  // the files of every producer
  std::int32_t nextFileKey = 1;
  bool unloadedAtExit = false;
};
State& Shared() {
  static State* state = new State;
  return *state;
}

// As a host leaves a module: files closed, then shut down (its worker stops
// while its code is still mapped), then unloaded.
void Unload(State& s) {
  if (!s.loaded) return;
  for (ModuleFile* file : s.open) file->File().Close();
  s.loaded->host.Shutdown();
  delete s.loaded;
  s.loaded = nullptr;
}

// Registered after each load, so that at exit it runs before the module's
// own static objects go (exit handlers run last registered first), and when
// MLT unloads this library before exit, it runs then.
void UnloadAtExit() {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.loaded) s.unloadedAtExit = true;
  Unload(s);
}

void ApplyLargestBudget(State& s) {
  std::size_t largest = 0;
  for (const ModuleFile* file : s.open) largest = std::max(largest, file->CacheBudget().Mebibytes());
  s.loaded->suites.SetCacheBudget(host::CacheBudget::MiB(largest));
}

}  // namespace

ModuleFile::ModuleFile(const std::string& path) {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.loaded) {
    auto loaded = std::make_unique<Loaded>(ModulePathBesideProducer());
    host::InitializeModule(loaded->host);
    s.loaded = loaded.release();
    std::atexit(UnloadAtExit);
  }
  suites = &s.loaded->suites;
  ticksPerSecond = suites->TicksPerSecond();
  file = std::make_unique<host::HostFile>(s.loaded->host, path, s.nextFileKey++);
  try {
    host::OpenMovie(*file, path);
  } catch (...) {
    file.reset();
    if (s.open.empty()) Unload(s);
    throw;
  }
  clip = file->Clip();
  s.open.insert(this);
}

ModuleFile::~ModuleFile() {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.unloadedAtExit) return;  // closed with the module
  s.open.erase(this);
  file.reset();
  if (s.open.empty()) {
    Unload(s);
  } else {
    ApplyLargestBudget(s);
  }
}

void ModuleFile::SetCacheBudget(host::CacheBudget budget) {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  budgetMiB.store(budget.Mebibytes());
  if (s.loaded && !s.unloadedAtExit) ApplyLargestBudget(s);
}

std::string ModulePathBesideProducer() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ModulePathBesideProducer), &info) || !info.dli_fname) {
    return "importer-vexel/ImporterVexel.so";
  }
  std::string dir = info.dli_fname;
  const std::size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
  return dir + "/importer-vexel/ImporterVexel.so";
}

}  // namespace vxmmlt
