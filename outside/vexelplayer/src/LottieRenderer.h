#pragma once
// Drawing a Lottie movie's current frame through the player's camera.
#include <cairo.h>

#include "Player.h"

namespace vexel {

// Draws the whole frame straight into a bitmap that is transparent black and
// shows the stage at its own size, answering whether it could.
bool DrawLottieDirectly(const Player& player, std::int32_t top, std::int32_t left, std::int32_t bottom,
                        std::int32_t right);
// Draws over what `cr` (the player's bitmap, clipped to the region) holds.
void DrawLottie(cairo_t* cr, const Player& player);

}  // namespace vexel
