#pragma once
// Engine results the player host examines: anything but 0 throws code 5.
#include "common/IVException.h"
#include "platform/ResultCodes.h"
#include "platform/VexelPlayer.h"

namespace ImporterVexel {

inline void Check(VPError error) {
  if (error != 0) throw IVException(result::kGeneralFailure);
}

}  // namespace ImporterVexel
