#pragma once
// The engine's findings about a movie, as people read them.
#include <string>

#include "vexelplayer/VexelPlayerControl.h"

namespace vxm {

// "error at 3:14: shape 3: missing fill" (the place and the part only where known).
std::string FormatDiagnostic(const vexel::control::Diagnostic& diagnostic);

// The form compilers use and editors jump to: "movie.vxm:3:14: error: shape 3:
// missing fill", or "movie.vxm: error: ..." where the finding has no place.
std::string FormatFinding(const std::string& movie, const vexel::control::Diagnostic& diagnostic);

}  // namespace vxm
