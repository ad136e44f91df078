/*
 * Wraps malloc and free and keeps a process-wide count of the blocks given out.
 */
#include "kiln/Allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace Kiln {
namespace {
std::atomic<long> gLiveBlocks{0};
}

void* Allocator::Allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void Allocator::Dispose(void* block, std::size_t) {
  // Null leaves before the count drops, since Allocate never counted a block for it.
  if (!block) return;
  std::free(block);
  gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

long Allocator::LiveBlocks() { return gLiveBlocks.load(std::memory_order_relaxed); }

}  // namespace Kiln
