#pragma once
// A render shared among worker processes: each is this vxm started again
// with the same command line, opens the movie with its own module, and
// draws and encodes every Nth frame; the first process commits the frames
// in their order, so that the files, the bytes on a pipe, the progress and
// the first failure are those of a render in one process.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vxm/FramePipeline.h"

namespace vxm {

struct WorkerRole {
  int index = 0, count = 1;
  long run = 0;  // the first process's id
  int channel = -1;  // where its outcomes go
};

// The role of this process when it was started as a worker, read from its
// environment; nothing for a vxm a person started.
std::optional<WorkerRole> WorkerRoleFromEnvironment();

// The number of workers for `asked` (0: the processors this process may
// use, at most 8) and `frames` frames.
int WorkerCount(int asked, std::size_t frames);

// In a worker: draws and encodes its share of `slots`, sending each outcome
// to the first process; a failure ends the share.
void RunWorkerShare(const WorkerRole& role, const std::vector<FrameSlot>& slots,
                    const std::function<FrameView(const FrameSlot&)>& draw, const FrameSink& sink);

// In the first process: starts `count` workers with `arguments` (vxm's own
// command line) and hands their outcomes to `deliver` in the order of
// `slots`. A failure stops the workers, which remove what they had not
// handed over; an outcome not committed is discarded.
void RunWorkers(const std::vector<std::string>& arguments, int count, long run, const std::vector<FrameSlot>& slots,
                const FrameSink& sink, const std::function<bool(Outcome&&)>& deliver);

}  // namespace vxm
