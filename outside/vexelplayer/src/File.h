#pragma once
// Reads a movie file whole, refusing without blocking what is not a regular
// file (a FIFO, a device, a folder).
#include <cstddef>
#include <string>

#include "Movie.h"

namespace vexel {

// Reads the file at the UTF-8 `path` into `text`, refusing one larger than
// `maxBytes` (kOutOfRange). Errors are kMissing or kUnreadable otherwise.
LoadResult ReadMovieFile(const std::string& path, std::size_t maxBytes, std::string& text);

}  // namespace vexel
