#pragma once
// The process's general-purpose heap, which the engine's memory callbacks use.
#include <cstddef>

namespace ImporterVexel::platform {

// Null when the heap has no block of that size.
void* ProcessHeapAllocate(std::size_t size);
void ProcessHeapFree(void* block);

}  // namespace ImporterVexel::platform
