#pragma once
// The peak of the process's heap while a piece of code runs, counted by the
// allocator itself: this program's malloc family hands every request to
// glibc's own and, while counting is on, keeps the live bytes and their peak
// (by malloc_usable_size, what each block really holds). Every library of the
// process allocates through it, rlottie and the C++ runtime included.
// Linux with glibc only, like the benchmarks.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace bench {

struct HeapCount {
  std::atomic<bool> on{false};
  std::atomic<std::int64_t> live{0};
  std::atomic<std::int64_t> peak{0};

  void Add(void* block) {
    if (!block || !on.load(std::memory_order_relaxed)) return;
    const std::int64_t now = live.fetch_add(std::int64_t(malloc_usable_size(block)), std::memory_order_relaxed) +
                             std::int64_t(malloc_usable_size(block));
    std::int64_t seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
  }
  void Remove(void* block) {
    if (block && on.load(std::memory_order_relaxed)) {
      live.fetch_sub(std::int64_t(malloc_usable_size(block)), std::memory_order_relaxed);
    }
  }
};

inline HeapCount gHeap;

// The peak of bytes allocated while `run` runs, above what was allocated
// when it started (blocks freed then that were allocated before count
// against it, so the figure errs low for code that frees older blocks).
template <typename Run>
std::int64_t HeapPeakOf(Run&& run) {
  gHeap.live = 0;
  gHeap.peak = 0;
  gHeap.on = true;
  run();
  gHeap.on = false;
  return gHeap.peak.load();
}

}  // namespace bench

// Defined once, in the one translation unit that includes this header.
extern "C" {
void* malloc(std::size_t size) {
  void* block = __libc_malloc(size);
  bench::gHeap.Add(block);
  return block;
}
void* calloc(std::size_t count, std::size_t size) {
  void* block = __libc_calloc(count, size);
  bench::gHeap.Add(block);
  return block;
}
void* realloc(void* old, std::size_t size) {
  bench::gHeap.Remove(old);
  void* block = __libc_realloc(old, size);
  // A failed realloc keeps the old block.
  bench::gHeap.Add(block ? block : (size ? old : nullptr));
  return block;
}
void* memalign(std::size_t alignment, std::size_t size) {
  void* block = __libc_memalign(alignment, size);
  bench::gHeap.Add(block);
  return block;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* block = memalign(alignment, size);
  if (!block) return 12;  // ENOMEM
  *out = block;
  return 0;
}
void free(void* block) {
  bench::gHeap.Remove(block);
  __libc_free(block);
}
}
