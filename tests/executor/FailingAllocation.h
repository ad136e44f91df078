#pragma once
// Makes the calling thread's allocations through operator new fail on
// purpose: FailAllocationAfter(n) lets n more succeed, then throws
// std::bad_alloc once; -1 (the start) never fails. FailAllocationOfAtLeast(n)
// throws once for the first allocation of n bytes or more; 0 never fails.
#include <cstddef>

namespace failing_allocation {

void FailAllocationAfter(int allocations);
void FailAllocationOfAtLeast(std::size_t bytes);
// The same for the first allocation of `bytes` or more on any thread but the
// calling one (a library's own threads); 0 never fails.
void FailAllocationElsewhereOfAtLeast(std::size_t bytes);
// Whether these switches reach std::string's own allocations: not where that
// code lives in the C++ library's DLL (Windows), whose operator new is its own.
bool ReachesStringAllocations();

}  // namespace failing_allocation
