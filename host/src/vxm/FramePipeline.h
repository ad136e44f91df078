#pragma once
// The frames of a render, drawn on one thread and encoded on another, so
// that the engine draws the next frame while the last one is compressed.
#include <functional>
#include <string>
#include <vector>

#include "vxm/FrameSink.h"

namespace vxm {

// What became of one frame, in the order of the frames.
struct Outcome {
  enum class Kind : std::uint8_t { kEncoded, kFailed, kUsage } kind = Kind::kEncoded;
  FrameSlot slot;
  Encoded encoded;
  std::string message;  // kFailed, kUsage: the one-line reason
};

// Draws each slot with `draw` (its pixels valid until the next call) on this
// thread, encodes it with `sink` on a second one, and hands every outcome in
// order to `deliver`, which answers whether to go on. The first failure, of
// drawing or of encoding, is delivered and ends the run.
void DrawAndEncode(const std::vector<FrameSlot>& slots, const std::function<FrameView(const FrameSlot&)>& draw,
                   const FrameSink& sink, const std::function<bool(Outcome&&)>& deliver);

// Throws the failure an outcome holds as the exception it came from.
[[noreturn]] void Rethrow(const Outcome& failure);

}  // namespace vxm
