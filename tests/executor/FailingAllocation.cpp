// This test program's operator new and delete, with per-thread switches
// for one failure.
#include "FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace failing_allocation {
namespace {
// These switches start from constants, so operator new can read them even for allocations made
// before main.
thread_local int gRemaining = -1;
thread_local std::size_t gFailFrom = 0;
// Shared by the whole program, since the thread that sets it is not the one meant to fail.
std::atomic<std::size_t> gElsewhereFrom{0};
thread_local bool gSetsElsewhere = false;
}  // namespace

void FailAllocationAfter(int allocations) { gRemaining = allocations; }
void FailAllocationOfAtLeast(std::size_t bytes) { gFailFrom = bytes; }
void FailAllocationElsewhereOfAtLeast(std::size_t bytes) {
  // Marks the setting thread as exempt; passing 0 ends the exemption along with the switch.
  gSetsElsewhere = bytes > 0;
  gElsewhereFrom = bytes;
}

bool ReachesStringAllocations() {
  bool reached = false;
  FailAllocationOfAtLeast(1 << 20);
  try {
    std::string probe;
    // Asks for 2097152 bytes against a limit of 1048576, so it must throw if strings allocate
    // through this operator new.
    probe.reserve(2 << 20);
  } catch (const std::bad_alloc&) {
    reached = true;
  }
  // If the string never reached the switch it is still armed, and would otherwise hit some later
  // large allocation.
  FailAllocationOfAtLeast(0);
  return reached;
}

}  // namespace failing_allocation

void* operator new(std::size_t size) {
  int& remaining = failing_allocation::gRemaining;
  if (remaining == 0) {
    // Switched off before throwing, so the failure happens once. After FailAllocationAfter(2) the
    // count goes 2, 1, 0 and the third allocation throws.
    remaining = -1;
    throw std::bad_alloc();
  }
  if (remaining > 0) --remaining;
  std::size_t& from = failing_allocation::gFailFrom;
  if (from > 0 && size >= from) {
    from = 0;
    throw std::bad_alloc();
  }
  std::size_t elsewhere = failing_allocation::gElsewhereFrom.load(std::memory_order_relaxed);
  // When several threads qualify together, only the one that swaps the threshold to 0 throws; the
  // others go on to malloc.
  if (elsewhere > 0 && size >= elsewhere && !failing_allocation::gSetsElsewhere &&
      failing_allocation::gElsewhereFrom.compare_exchange_strong(elsewhere, 0)) {
    throw std::bad_alloc();
  }
  // malloc(0) may answer null, which would look like a failure, so an empty request takes one
  // byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too (std::stable_sort's buffer uses them): else the
// library's would allocate what the replaced delete frees.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Going through the throwing form makes the same switches apply here, with the failure turned
  // into null.
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
