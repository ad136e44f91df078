#pragma once
// Reads a movie file whole, refusing without blocking what is not a regular
// file (a FIFO, a device, a folder); and a file a movie names inside its own
// folder, never one outside it.
#include <cstddef>
#include <string>

#include "Movie.h"

namespace vexel {

// Reads the file at the UTF-8 `path` into `text`, refusing one larger than
// `maxBytes` (kOutOfRange). Errors are kMissing or kUnreadable otherwise.
LoadResult ReadMovieFile(const std::string& path, std::size_t maxBytes, std::string& text);

// Reads the file that the relative UTF-8 path `relative` names inside the
// folder `folder` into `bytes`, as ReadMovieFile does, and refuses
// (kUnreadable) an absolute path, a ".." part, a link that leads out of the
// folder and a name that is not a plain file name on this system.
LoadResult ReadFileInFolder(const std::string& folder, const std::string& relative, std::size_t maxBytes,
                            std::string& bytes);

}  // namespace vexel
