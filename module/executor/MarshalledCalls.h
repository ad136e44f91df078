#pragma once
// The player-host operations as calls from any host thread: each binds the
// call into a job, runs it on the executor's worker and returns when it has
// run there. Outputs come back through references; a failure arrives as
// IVException on the caller's thread.
#include <cstdint>

#include "platform/WindowsTypes.h"
#include "playerhost/KinetraHostApp.h"

namespace ImporterVexel {

void MarshalGetFramesAndRate(KinetraHostApp* host, std::int32_t& frameCount, double& frameRate);
void MarshalRender(KinetraHostApp* host, std::int32_t frame, std::uint8_t* dest, std::int32_t destRowBytes,
                   std::int32_t destWidth, std::int32_t destHeight, bool flip);
void MarshalRenderWithTransform(KinetraHostApp* host, std::int32_t frame, std::uint8_t* dest,
                                std::int32_t destRowBytes, const float (*transform)[3], RECT destRect);
void MarshalOpenMovie(KinetraHostApp* host, std::int32_t passedThrough, const char* path, std::int32_t& width,
                      std::int32_t& height, std::int32_t& third, std::int32_t& fourth);
void MarshalDestroyPlayer(KinetraHostApp* host);

}  // namespace ImporterVexel
