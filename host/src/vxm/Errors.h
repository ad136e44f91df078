#pragma once
// The two ways a vxm command ends badly: a mistake on the command line
// (exit 2) and a request that failed (exit 1), each with a one-line reason.
#include <stdexcept>

namespace vxm {

inline constexpr int kExitDone = 0, kExitFailed = 1, kExitUsage = 2;

struct UsageError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

struct Failed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace vxm
