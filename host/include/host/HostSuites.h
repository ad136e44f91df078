#pragma once
// The host's side of the importer interface: the standard-parameters chain,
// the four suites the importer acquires, frame buffers (TPix) from a pool and
// the frame cache. The suites are plain C function tables, so one HostSuites
// is the active host of the process at a time.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/CacheBudget.h"
#include "host/FrameCache.h"
#include "platform/hostrecords/StdParms.h"
#include "platform/hostrecords/Suites.h"

namespace host {

// One frame buffer: 32-bit pixels, rows `rowBytes` apart.
struct TPix {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t rowBytes = 0;
  std::uint32_t pixelFormat = 0;
  std::int32_t aspectNum = 1;
  std::int32_t aspectDen = 1;
  std::vector<std::uint8_t> storage;
  std::atomic<int> references{1};
  std::uint8_t* Pixels() { return storage.data(); }
  const std::uint8_t* Row(int y) const { return storage.data() + std::size_t(y) * std::size_t(rowBytes); }
};

// Suite entries a test can make fail.
enum class Entry {
  kCreate,
  kPixelAddress,
  kQuery,
  kRowBytes,
  kLookup,
  kInsert,
  kTicksPerSecond,
};

struct SuiteStats {
  long creations = 0, lookups = 0, hits = 0, inserts = 0, queries = 0, rowBytes = 0, pixelAddresses = 0;
};

class HostSuites {
 public:
  explicit HostSuites(CacheBudget cacheBudget = CacheBudget());
  ~HostSuites();
  HostSuites(const HostSuites&) = delete;
  HostSuites& operator=(const HostSuites&) = delete;

  imStdParms* StdParms() { return &stdParms; }

  // Host settings.
  void SetTicksPerSecond(std::int64_t ticks) { ticksPerSecond = ticks; }
  std::int64_t TicksPerSecond() const { return ticksPerSecond; }
  // What a successful pixel-address call answers (a host may answer any
  // non-negative value for success).
  void SetPixelAddressAnswer(std::int32_t answer) { pixelAddressAnswer = answer; }
  // Whether the suite-access getter answers a record (false: it answers null).
  void SetSuiteAccess(bool available) { suiteAccess = available; }
  // A suite the host does not have: acquiring it stores null.
  void SetMissingSuite(const std::string& name) { missingSuite = name; }
  // Makes `entry` answer -1 for `times` calls (-1: until cleared) after
  // letting `skip` calls succeed.
  void FailEntry(Entry entry, int times = -1, int skip = 0);
  // Calls that failed as FailEntry asked.
  long ForcedFailures() const;
  void ClearFailures();

  // What the importer asked for, in order: suite name and version.
  std::vector<std::pair<std::string, std::int32_t>> Acquisitions() const;
  SuiteStats Stats() const;
  void ResetStats();
  FrameCache& Cache() { return cache; }
  void ClearCache();
  // A new budget for the frame cache, kept from the next insert on; what is
  // over it goes now, least recently used first.
  void SetCacheBudget(CacheBudget budget);
  CacheBudget GetCacheBudget() const;
  long LiveBuffers() const { return liveBuffers.load(); }

  // Gives up one reference to a frame buffer (the TPix suite's dispose).
  void Release(TPixHandle tpix);
  static TPix* Of(TPixHandle handle) { return reinterpret_cast<TPix*>(handle); }

  // The process's active host, for the C entry points.
  static HostSuites* Active();

  // Suite entries, as the importer calls them.
  static std::int32_t AcquireSuite(const char* name, std::int32_t version, const void** suite);
  static SuiteAccessRecord* GetSuiteAccess();
  static std::int32_t CreateTPix(TPixHandle* out, std::int32_t kind, std::uint32_t pixelFormat, std::int32_t width,
                                 std::int32_t height, bool cleared, std::int32_t fieldOrder, std::int32_t aspectNum,
                                 std::int32_t aspectDen);
  static std::int32_t DisposeTPix(TPixHandle tpix);
  static std::int32_t GetPixelAddress(TPixHandle tpix, std::int32_t plane, std::uint8_t** pixels);
  static std::int32_t QueryTPix(TPixHandle tpix, void* record16);
  static std::int32_t GetRowBytes(TPixHandle tpix, std::int32_t* rowBytes);
  static std::int32_t CacheInsert(std::int32_t fileKey, std::int32_t subKey, TPixHandle tpix, std::int32_t frame,
                                  std::int64_t reserved64, std::int32_t reserved32);
  static std::int32_t CacheLookup(std::int32_t fileKey, std::int32_t subKey, std::int32_t frame, std::int32_t count,
                                  const FrameFormat* format, TPixHandle* out, std::int64_t reserved64,
                                  std::int32_t reserved32);
  static std::int32_t GetTicksPerSecondEntry(std::int64_t* ticks);

 private:
  // Counts the call in `counter` (if given) and answers whether it is to fail.
  bool Fails(Entry entry, long SuiteStats::*counter = nullptr);
  TPix* NewBuffer(std::int32_t width, std::int32_t height);
  void Recycle(TPix* tpix);

  imStdParms stdParms{};
  HostServicesRecord services{};
  UtilityFunctionTable utilities{};
  SuiteAccessRecord access{};
  TPixCreatorSuite creatorSuite{};
  TPixSuite tpixSuite{};
  TPixCacheSuite cacheSuite{};
  TimeSuite timeSuite{};

  std::atomic<std::int64_t> ticksPerSecond{254016000000};
  std::atomic<bool> suiteAccess{true};
  std::atomic<std::int32_t> pixelAddressAnswer{0};
  std::string missingSuite;

  mutable std::mutex mutex;
  struct Forced {
    int skip;
    int times;
  };
  std::map<Entry, Forced> failures;
  long forcedFailures = 0;
  std::vector<std::pair<std::string, std::int32_t>> acquisitions;
  SuiteStats stats;
  FrameCache cache;
  std::mutex poolMutex;  // after `mutex` when both are held
  std::multimap<std::size_t, std::vector<std::uint8_t>> pool;  // spare storage by size
  std::atomic<long> liveBuffers{0};
};

}  // namespace host
