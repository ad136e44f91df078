#pragma once
// The engine's findings about a movie, as people read them.
#include <string>

#include "diagnostics/EngineDiagnostics.h"

namespace vxm {

// "error at 3:14: shape 3: missing fill" (the place and the part only where known).
std::string FormatDiagnostic(const vexel::diagnostics::Diagnostic& diagnostic);

}  // namespace vxm
