#pragma once
// Drawing a Lottie movie's current frame through the player's camera.
#include <cairo.h>

#include "Player.h"

namespace vexel {

// Draws over what `cr` (the player's bitmap, clipped to the region) holds.
void DrawLottie(cairo_t* cr, const Player& player);

}  // namespace vexel
