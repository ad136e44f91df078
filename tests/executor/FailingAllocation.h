#pragma once
// Makes the calling thread's allocations through operator new fail on
// purpose: FailAllocationAfter(n) lets n more succeed, then throws
// std::bad_alloc once; -1 (the start) never fails.
namespace failing_allocation {

void FailAllocationAfter(int allocations);

}  // namespace failing_allocation
