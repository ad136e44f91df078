// This test program's operator new and delete, with a per-thread countdown
// to one failure.
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace failing_allocation {
namespace {
thread_local int gRemaining = -1;
}

void FailAllocationAfter(int allocations) { gRemaining = allocations; }

}  // namespace failing_allocation

void* operator new(std::size_t size) {
  int& remaining = failing_allocation::gRemaining;
  if (remaining == 0) {
    remaining = -1;
    throw std::bad_alloc();
  }
  if (remaining > 0) --remaining;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
