/*
 * Serves the engine's memory callbacks from malloc; zero bytes become one, so null means failure.
 */
#include <cstdlib>

#include "playerhost/ProcessHeap.h"

namespace ImporterVexel::platform {

void* ProcessHeapAllocate(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }
void ProcessHeapFree(void* block) { std::free(block); }

}  // namespace ImporterVexel::platform
