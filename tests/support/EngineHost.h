#pragma once
// A small host of the engine's own, for tests and benchmarks that drive the
// engine without the module: memory from malloc, counted, and a screen size
// read from the Screen that the player's userData points at.
#include <cstdint>

#include "platform/VexelPlayer.h"
#include "support/Pictures.h"

namespace testsupport {

struct Screen {
  std::int32_t width = 0, height = 0;
};

// The callback table every such player receives.
const _VPApplicationFuncs* EngineCallbacks();

// Blocks the engine allocated through the table and has not freed yet.
long& EngineAllocations();

// A target bitmap of `fill` with the module's row geometry, and its descriptor.
Picture EngineBitmap(int width, int height, std::uint32_t fill = 0);
VPBitmap DescriptorOf(Picture& bitmap);

}  // namespace testsupport
