#pragma once
// vxm's command line: the commands, their options and their help.
#include <optional>

#include "vxm/Options.h"

namespace vxm {

// Fills `invocation` from the arguments. Answers an exit status when the
// command line is dealt with already: 0 after help or the version, 2 after a
// mistake (its one-line reason printed on standard error).
std::optional<int> ParseCommandLine(int argc, const char* const* argv, Invocation& invocation);

}  // namespace vxm
