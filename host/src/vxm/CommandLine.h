#pragma once
// vxm's command line: the commands, their options and their help, and the
// one place where a mistake or a failure becomes a message and an exit status.

namespace vxm {

// Reads the arguments and runs the command they name. Answers the exit
// status: 0 done (or help, or the version), 1 failed, 2 a mistake on the
// command line; a mistake or a failure is one line on standard error.
int RunCommandLine(int argc, const char* const* argv);

}  // namespace vxm
