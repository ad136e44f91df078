#pragma once
// The host's frame cache: frame buffers keyed by file key, sub-key, frame and
// frame format, bounded by a byte budget, least recently used out first.
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <tuple>

#include "platform/hostrecords/RenderRecords.h"

namespace host {

struct CacheKey {
  std::int32_t fileKey;
  std::int32_t subKey;
  std::int32_t frame;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t pixelFormat;
  bool operator<(const CacheKey& o) const {
    return std::tie(fileKey, subKey, frame, width, height, pixelFormat) <
           std::tie(o.fileKey, o.subKey, o.frame, o.width, o.height, o.pixelFormat);
  }
};

// Not thread-safe on its own; HostSuites locks around it.
class FrameCache {
 public:
  using Release = std::function<void(void* buffer)>;

  // `release` is called for every buffer the cache lets go of.
  FrameCache(std::size_t budgetBytes, Release release);
  ~FrameCache();

  // Answers the cached buffer (the caller takes no extra reference) or null.
  void* Find(const CacheKey& key);
  // Keeps `buffer` (the cache takes over one reference); an older entry for the
  // key is let go. Least recently used entries go while the budget is exceeded.
  void Insert(const CacheKey& key, void* buffer, std::size_t bytes);
  void Clear();
  // Lets least recently used entries go until the new budget holds (the newest stays).
  void SetBudget(std::size_t budgetBytes);

  std::size_t Entries() const { return index.size(); }
  std::size_t Bytes() const { return bytes; }
  std::size_t Budget() const { return budget; }

 private:
  struct Entry {
    CacheKey key;
    void* buffer;
    std::size_t bytes;
  };
  void Evict(std::list<Entry>::iterator entry);
  void Trim();

  std::size_t budget;
  std::size_t bytes = 0;
  Release release;
  std::list<Entry> order;  // most recently used first
  std::map<CacheKey, std::list<Entry>::iterator> index;
};

}  // namespace host
