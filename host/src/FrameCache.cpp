/*
 * Keeps buffers in a list, most recently used first, with an index from key to list position. A
 * hit moves its entry to the front, and eviction takes from the back.
 */
#include "host/FrameCache.h"

namespace host {

FrameCache::FrameCache(std::size_t budgetBytes, Release releaseBuffer)
    : budget(budgetBytes), release(std::move(releaseBuffer)) {}

FrameCache::~FrameCache() { Clear(); }

void* FrameCache::Find(const CacheKey& key) {
  const auto found = index.find(key);
  if (found == index.end()) return nullptr;
  order.splice(order.begin(), order, found->second);
  return found->second->buffer;
}

void FrameCache::Insert(const CacheKey& key, void* buffer, std::size_t size) {
  if (const auto found = index.find(key); found != index.end()) Evict(found->second);
  order.push_front(Entry{key, buffer, size});
  index[key] = order.begin();
  bytes += size;
  Trim();
}

void FrameCache::SetBudget(std::size_t budgetBytes) {
  budget = budgetBytes;
  Trim();
}

// The newest entry stays even if it alone exceeds the budget: with budget 100, sizes 60 then 120
// leave the 120.
void FrameCache::Trim() {
  while (bytes > budget && order.size() > 1) Evict(std::prev(order.end()));
}

void FrameCache::Clear() {
  while (!order.empty()) Evict(order.begin());
}

// The pointer is copied first, since erasing the node destroys the entry.
void FrameCache::Evict(std::list<Entry>::iterator entry) {
  bytes -= entry->bytes;
  void* buffer = entry->buffer;
  index.erase(entry->key);
  order.erase(entry);
  release(buffer);
}

}  // namespace host
