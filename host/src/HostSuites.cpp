/*
 * Plays the host's side of the suite interface: it fills tables of static functions that a module
 * calls to create, query, cache and release pixel buffers. Those functions carry no host pointer,
 * so they reach the instance through one process-wide atomic pointer. Buffers are reference
 * counted; the cache holds a reference of its own, and storage whose last reference goes returns
 * to a small pool. One mutex guards cache, statistics and forced failures, another the pool, and
 * the main one may be held while the pool's is taken, not the reverse.
 */
#include "host/HostSuites.h"

#include <cstring>

namespace host {
namespace {

std::atomic<HostSuites*> gActive{nullptr};
// Spare storage kept for the next buffers of the same size: enough for the
// frames a few threads have in hand at once. More would be memory beyond the
// cache's budget that nothing asks for (a lowered budget or a cleared cache
// lets every frame go at once).
constexpr std::size_t kPoolLimit = 4;

// Rounds each row up to a multiple of 32 bytes: width 5 needs 20 bytes and gets 32, width 9 needs
// 36 and gets 64.
std::int32_t RowBytesOf(std::int32_t width) { return ((width * 4) + 31) & ~31; }

}  // namespace

// The cache gives up an evicted buffer by dropping its reference through this callback, so a
// buffer still in use elsewhere outlives its entry.
HostSuites::HostSuites(CacheBudget cacheBudget)
    : cache(cacheBudget.Bytes(), [this](void* buffer) { Release(static_cast<TPixHandle>(buffer)); }) {
  stdParms.hostServices = &services;
  services.utilityFuncs = &utilities;
  utilities.GetSuiteAccess = &HostSuites::GetSuiteAccess;
  access.AcquireSuite = &HostSuites::AcquireSuite;
  creatorSuite.CreateTPix = &HostSuites::CreateTPix;
  tpixSuite.Dispose = &HostSuites::DisposeTPix;
  tpixSuite.GetPixelAddress = &HostSuites::GetPixelAddress;
  tpixSuite.Query = &HostSuites::QueryTPix;
  tpixSuite.GetRowBytes = &HostSuites::GetRowBytes;
  cacheSuite.Insert = &HostSuites::CacheInsert;
  cacheSuite.Lookup = &HostSuites::CacheLookup;
  timeSuite.GetTicksPerSecond = &HostSuites::GetTicksPerSecondEntry;
  // The instance built last becomes the one the static entries serve.
  gActive.store(this);
}

// The cache is emptied here, while the pool and its lock still exist for the buffers it releases.
// The exchange clears the active pointer only if it still names this instance, so a later host
// stays active.
HostSuites::~HostSuites() {
  ClearCache();
  HostSuites* self = this;
  gActive.compare_exchange_strong(self, nullptr);
}

HostSuites* HostSuites::Active() { return gActive.load(); }

// Lets `skip` calls pass, then fails `times` of them; a negative `times` fails without end. With
// times 1 and skip 2, the third call fails and the fourth succeeds.
void HostSuites::FailEntry(Entry entry, int times, int skip) {
  std::lock_guard<std::mutex> lock(mutex);
  failures[entry] = Forced{skip, times};
}

long HostSuites::ForcedFailures() const {
  std::lock_guard<std::mutex> lock(mutex);
  return forcedFailures;
}

void HostSuites::ClearFailures() {
  std::lock_guard<std::mutex> lock(mutex);
  failures.clear();
}

// The counter rises before the decision, so calls forced to fail are counted too. It takes the
// main mutex, which is not recursive, so callers must not hold it.
bool HostSuites::Fails(Entry entry, long SuiteStats::*counter) {
  std::lock_guard<std::mutex> lock(mutex);
  if (counter) ++(stats.*counter);
  const auto found = failures.find(entry);
  if (found == failures.end()) return false;
  Forced& f = found->second;
  if (f.skip > 0) {
    --f.skip;
    return false;
  }
  if (f.times == 0) return false;
  if (f.times > 0) --f.times;
  ++forcedFailures;
  return true;
}

std::vector<std::pair<std::string, std::int32_t>> HostSuites::Acquisitions() const {
  std::lock_guard<std::mutex> lock(mutex);
  return acquisitions;
}

SuiteStats HostSuites::Stats() const {
  std::lock_guard<std::mutex> lock(mutex);
  return stats;
}

void HostSuites::ResetStats() {
  std::lock_guard<std::mutex> lock(mutex);
  stats = SuiteStats();
  acquisitions.clear();
}

void HostSuites::ClearCache() {
  std::lock_guard<std::mutex> lock(mutex);
  cache.Clear();
}

// Lowering the budget can evict at once, which runs the release callback under this lock.
void HostSuites::SetCacheBudget(CacheBudget budget) {
  std::lock_guard<std::mutex> lock(mutex);
  cache.SetBudget(budget.Bytes());
}

CacheBudget HostSuites::GetCacheBudget() const {
  std::lock_guard<std::mutex> lock(mutex);
  return CacheBudget::MiB(cache.Budget() >> 20);
}

TPix* HostSuites::NewBuffer(std::int32_t width, std::int32_t height) {
  auto* tpix = new TPix;
  tpix->width = width;
  tpix->height = height;
  tpix->rowBytes = RowBytesOf(width);
  const std::size_t bytes = std::size_t(tpix->rowBytes) * std::size_t(height);
  {
    std::lock_guard<std::mutex> lock(poolMutex);
    const auto spare = pool.find(bytes);
    if (spare != pool.end()) {
      tpix->storage = std::move(spare->second);
      pool.erase(spare);
    }
  }
  // Pooled storage is matched by byte count, not by shape, and keeps its old pixels; only fresh
  // storage is zero-filled. An 8 x 4 and a 5 x 4 buffer both take 128 bytes and can share it.
  if (tpix->storage.size() != bytes) tpix->storage.assign(bytes, 0);
  liveBuffers.fetch_add(1);
  return tpix;
}

void HostSuites::Recycle(TPix* tpix) {
  {
    std::lock_guard<std::mutex> lock(poolMutex);
    // The size is read before the storage is moved from, whatever the argument order, because
    // std::move itself is only a cast. When the pool is full, the storage is freed with the
    // buffer.
    if (pool.size() < kPoolLimit) pool.emplace(tpix->storage.size(), std::move(tpix->storage));
  }
  delete tpix;
  liveBuffers.fetch_sub(1);
}

void HostSuites::Release(TPixHandle handle) {
  TPix* tpix = Of(handle);
  if (!tpix) return;
  // fetch_sub answers the count before the decrement, so exactly one caller sees 1 and recycles
  // the buffer.
  if (tpix->references.fetch_sub(1) != 1) return;
  Recycle(tpix);  // takes only the pool's lock: the cache calls here with the main lock held
}

SuiteAccessRecord* HostSuites::GetSuiteAccess() {
  HostSuites* self = Active();
  return self && self->suiteAccess ? &self->access : nullptr;
}

std::int32_t HostSuites::AcquireSuite(const char* name, std::int32_t version, const void** suite) {
  HostSuites* self = Active();
  if (!self || !name || !suite) return -1;
  const std::string wanted = name;
  {
    std::lock_guard<std::mutex> lock(self->mutex);
    // Recorded before the name is matched, so refused requests appear in the list as well.
    self->acquisitions.emplace_back(wanted, version);
  }
  const void* table = nullptr;
  if (wanted == kTPixCreatorSuiteName && version == kTPixCreatorSuiteVersion) table = &self->creatorSuite;
  if (wanted == kTPixSuiteName && version == kTPixSuiteVersion) table = &self->tpixSuite;
  if (wanted == kTPixCacheSuiteName && version == kTPixCacheSuiteVersion) table = &self->cacheSuite;
  if (wanted == kTimeSuiteName && version == kTimeSuiteVersion) table = &self->timeSuite;
  // Comes after the matches so that it can withhold a suite that would otherwise be found.
  if (wanted == self->missingSuite) table = nullptr;
  *suite = table;
  return table ? 0 : -1;
}

std::int32_t HostSuites::CreateTPix(TPixHandle* out, std::int32_t kind, std::uint32_t pixelFormat, std::int32_t width,
                                    std::int32_t height, bool cleared, std::int32_t fieldOrder, std::int32_t aspectNum,
                                    std::int32_t aspectDen) {
  HostSuites* self = Active();
  if (!self || !out) return -1;
  // At the upper limit a row is 131072 bytes and the whole buffer 4 GiB, which is why the byte
  // count is computed in size_t.
  const bool sizeOk = width > 0 && height > 0 && width <= 32768 && height <= 32768;
  // The host makes only the kind of buffer an importer asks for: kind 2, not
  // cleared, progressive, with a pixel aspect of two positive numbers.
  const bool argumentsOk = kind == 2 && !cleared && fieldOrder == 0 && aspectNum > 0 && aspectDen > 0;
  // The failure check stands first so that a call with bad arguments is still counted, and still
  // uses up a forced failure.
  if (self->Fails(Entry::kCreate, &SuiteStats::creations) || !sizeOk || !argumentsOk) {
    *out = nullptr;
    return -1;
  }
  TPix* tpix = self->NewBuffer(width, height);
  tpix->pixelFormat = pixelFormat;
  tpix->aspectNum = aspectNum;
  tpix->aspectDen = aspectDen;
  *out = reinterpret_cast<TPixHandle>(tpix);
  return 0;
}

std::int32_t HostSuites::DisposeTPix(TPixHandle tpix) {
  if (HostSuites* self = Active()) self->Release(tpix);
  return 0;
}

std::int32_t HostSuites::GetPixelAddress(TPixHandle handle, std::int32_t plane, std::uint8_t** pixels) {
  HostSuites* self = Active();
  if (!self || !handle || !pixels || plane != 2) return -1;  // a 32-bit buffer has only plane 2
  if (self->Fails(Entry::kPixelAddress, &SuiteStats::pixelAddresses)) return -1;
  *pixels = Of(handle)->Pixels();
  // The address is written whatever this configured answer is, so a caller can receive a valid
  // pointer along with a nonzero result.
  return self->pixelAddressAnswer.load();
}

std::int32_t HostSuites::QueryTPix(TPixHandle handle, void* record16) {
  HostSuites* self = Active();
  if (!self || !handle || !record16) return -1;
  if (self->Fails(Entry::kQuery, &SuiteStats::queries)) return -1;
  const TPix* tpix = Of(handle);
  // The record is 16 bytes: width, height, pixel format and row bytes, in this order.
  const std::int32_t fields[4] = {tpix->width, tpix->height, std::int32_t(tpix->pixelFormat), tpix->rowBytes};
  std::memcpy(record16, fields, sizeof fields);
  return 0;
}

std::int32_t HostSuites::GetRowBytes(TPixHandle handle, std::int32_t* rowBytes) {
  HostSuites* self = Active();
  if (!self || !handle || !rowBytes) return -1;
  if (self->Fails(Entry::kRowBytes, &SuiteStats::rowBytes)) return -1;
  *rowBytes = Of(handle)->rowBytes;
  return 0;
}

std::int32_t HostSuites::CacheInsert(std::int32_t fileKey, std::int32_t subKey, TPixHandle handle,
                                     std::int32_t frame, std::int64_t, std::int32_t) {
  HostSuites* self = Active();
  if (!self || !handle) return -1;
  if (self->Fails(Entry::kInsert)) return -1;
  TPix* tpix = Of(handle);
  // Added before the insert: if this buffer already sits under the same key, replacing the entry
  // drops the old reference, and this one keeps the count above zero.
  tpix->references.fetch_add(1);  // the cache's own
  std::lock_guard<std::mutex> lock(self->mutex);
  ++self->stats.inserts;
  self->cache.Insert(CacheKey{fileKey, subKey, frame, tpix->width, tpix->height, tpix->pixelFormat}, tpix,
                     tpix->storage.size());
  return 0;
}

std::int32_t HostSuites::CacheLookup(std::int32_t fileKey, std::int32_t subKey, std::int32_t frame,
                                     std::int32_t count, const FrameFormat* format, TPixHandle* out, std::int64_t,
                                     std::int32_t) {
  HostSuites* self = Active();
  if (!self || !format || !out || count < 1) return -1;
  // Must finish before the lock below, since it locks the same mutex.
  if (self->Fails(Entry::kLookup)) return -1;
  std::lock_guard<std::mutex> lock(self->mutex);
  // Counted once per call, however many formats are offered, so hits cannot exceed lookups made
  // since the same reset.
  ++self->stats.lookups;
  // Formats are tried in the caller's order and the first one cached wins.
  for (std::int32_t i = 0; i < count; ++i) {
    const CacheKey key{fileKey, subKey, frame, format[i].width, format[i].height, format[i].pixelFormat};
    if (void* found = self->cache.Find(key)) {
      // Taken under the lock, so another thread cannot evict and recycle the buffer between
      // finding it and handing it out.
      static_cast<TPix*>(found)->references.fetch_add(1);  // the requester's
      *out = static_cast<TPixHandle>(found);
      ++self->stats.hits;
      return 0;
    }
  }
  return -1;
}

std::int32_t HostSuites::GetTicksPerSecondEntry(std::int64_t* ticks) {
  HostSuites* self = Active();
  if (!self || !ticks) return -1;
  if (self->Fails(Entry::kTicksPerSecond)) return -1;
  *ticks = self->ticksPerSecond;
  return 0;
}

}  // namespace host
