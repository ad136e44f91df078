#pragma once
// What drawing one frame of a movie costs at most, in units of about 0.2 ns,
// so that the loader refuses movies whose frames could not be drawn in
// bounded time.
#include "Movie.h"

namespace vexel {

inline constexpr double kStrokeMiterLimit = 10;  // cairo's default: how far a miter join may reach, in half widths
// About 0.2 s a frame on a current desktop core.
inline constexpr double kMaxDrawCost = 1.0e9;

// An upper bound of the work of any frame of `movie` drawn at its stage size:
// for each shape, the area it can cover (clipped to the stage), the rows that
// each of its edges can cross and a fixed cost of its own.
double DrawCost(const Movie& movie);

}  // namespace vexel
