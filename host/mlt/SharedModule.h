#pragma once
// The one importer module of the process, shared by every vxm producer: loaded
// and initialised for the first producer, shut down and unloaded when the last
// one closes. Producers still open at exit (or when MLT unloads this library)
// have their files closed, then the module is shut down and unloaded. The
// host's suites are one per process, so is the module.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "host/CacheBudget.h"
#include "host/ImporterHost.h"

namespace vxmmlt {

// One producer's movie file in the shared module. Opening, describing and
// closing are serialised with loading and unloading; frames are not, since the
// module takes requests on any thread.
class ModuleFile {
 public:
  // Loads the module if no file holds it yet, then opens and describes `path`.
  // Throws host::MovieRefused with the reason when either fails (and
  // std::runtime_error when the module cannot be loaded at all).
  explicit ModuleFile(const std::string& path);
  ~ModuleFile();  // closes the file; the last one out unloads the module
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  const host::ClipInfo& Clip() const { return clip; }
  std::int64_t TicksPerSecond() const { return ticksPerSecond; }
  host::HostFile& File() { return *file; }
  host::HostSuites& Suites() { return *suites; }

  // The budget this file's producer asked for (cache_mib). The cache is the
  // process's, shared by every file: it keeps the largest budget of the open
  // files.
  host::CacheBudget CacheBudget() const { return host::CacheBudget::MiB(budgetMiB.load()); }
  void SetCacheBudget(host::CacheBudget budget);

 private:
  std::unique_ptr<host::HostFile> file;
  host::HostSuites* suites = nullptr;
  host::ClipInfo clip;
  std::int64_t ticksPerSecond = 0;
  std::atomic<std::size_t> budgetMiB{host::CacheBudget::kDefaultMiB};
};

// Where the producer looks for the module: the folder importer-vexel beside
// the library that holds this code.
std::string ModulePathBesideProducer();

}  // namespace vxmmlt
