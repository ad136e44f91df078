#pragma once
#include "kiln/File.h"

namespace Kiln::file_control {

// The error a Create that a test forced to fail answers (any non-zero value would do).
inline constexpr int kForcedFailure = 13;

// Records a Create call; answers true when it is to fail as a test asked.
bool RecordCreate(const File::CreateCall& call);
// Counts files opened (+1) and closed (-1).
void CountOpen(long delta);

}  // namespace Kiln::file_control
