#pragma once
// What the engine's journal says about the frames a player was sent to.
#include <cstdint>
#include <vector>

#include "vexelplayer/VexelPlayerControl.h"

namespace testsupport {

// The frame of every VPW_GotoFrame since the journal was last cleared, in order.
inline std::vector<std::int64_t> GotoFrames() {
  std::vector<std::int64_t> frames;
  for (const auto& call : vexel::control::Calls("VPW_GotoFrame")) frames.push_back(call.args[0]);
  return frames;
}

}  // namespace testsupport
