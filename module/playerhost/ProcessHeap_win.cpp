/*
 * Gives out and takes back blocks of the process heap; a zero-byte request still gets one byte.
 */
#include <windows.h>

#include "playerhost/ProcessHeap.h"

namespace ImporterVexel::platform {

void* ProcessHeapAllocate(std::size_t size) { return HeapAlloc(GetProcessHeap(), 0, size == 0 ? 1 : size); }
void ProcessHeapFree(void* block) { HeapFree(GetProcessHeap(), 0, block); }

}  // namespace ImporterVexel::platform
