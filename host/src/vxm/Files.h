#pragma once
// Files written whole or not at all. Each file goes to a temporary name
// beside it and is renamed over its own name once complete, so that a full
// disk, a failed frame or an interrupt never leaves part of a file under a
// name a person or a program reads.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vxm/OutputTarget.h"

namespace vxm {

// ".NAME.vxm-RUN.part" in the folder of `path`, RUN being the id of the
// render (the process id of the vxm that was started). The second form
// allocates nothing; false when the name does not fit.
std::string TemporaryName(const std::string& path, long run);
bool TemporaryName(const char* path, long run, char* out, std::size_t capacity);

// Writes the bytes to `temporary`, made new (never through a link). On any
// error removes it and throws vxm::Failed naming `path` and the reason.
void WriteTemporary(const std::string& temporary, const std::string& path, const void* data, std::size_t size);
// Renames `temporary` over `path`; on failure removes it and throws vxm::Failed.
void CommitTemporary(const std::string& temporary, const std::string& path);

// One whole file: through a temporary name, removed if a signal interrupts.
// A name that is an existing device or pipe is written straight into; a
// symbolic link is followed to the file it names.
void WriteWholeFile(const std::string& path, const void* data, std::size_t size);

// What an interrupt (SIGINT, SIGTERM, SIGHUP) cleans up before the process
// ends as the signal asks: the render's worker processes are stopped and
// waited for, and no temporary file is left.
namespace interrupt {

void Install();
// The one temporary file being written outside a frame sequence; nullptr for none.
void GuardFile(const char* temporary);
// The temporary files of a sequence of frames: item k of `frames` is named by
// `target` with the number start + k, or frames[k] without a start. This
// process writes the items k with k % shareCount == shareIndex, none beyond
// the one last announced with FramesStarted, and has renamed every item
// below the one announced with FramesCommitted. The objects must outlive
// the guard (GuardFrames(nullptr, ...) ends it).
void GuardFrames(const OutputTarget* target, const std::vector<std::int32_t>* frames, std::optional<std::int64_t> start,
                 long run, int shareIndex, int shareCount);
void FramesStarted(std::int64_t upTo);
void FramesCommitted(std::int64_t below);
// Worker processes to stop first.
void GuardWorkers(const std::vector<pid_t>* workers);

}  // namespace interrupt

}  // namespace vxm
