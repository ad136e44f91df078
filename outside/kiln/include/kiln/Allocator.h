#pragma once
#include <cstddef>

#include "kiln/Export.h"

namespace Kiln {

// Small blocks for the framework's bookkeeping (reference counts and the like).
class KILN_API Allocator {
 public:
  // Answers a block of `size` bytes; throws std::bad_alloc when there is none.
  static void* Allocate(std::size_t size);
  // Frees a block that Allocate gave, with the size it was asked for.
  static void Dispose(void* block, std::size_t size);
  // Blocks given out and not yet disposed of, over the whole process.
  static long LiveBlocks();
};

}  // namespace Kiln
