#pragma once
// Engine results the player host examines: anything but 0 throws code 5.
#include "platform/VexelPlayer.h"
#include "platform/ResultCodes.h"
#include "common/IVException.h"

namespace ImporterVexel {

inline void Check(VPError error) {
  if (error != 0) throw IVException(result::kGeneralFailure);
}

}  // namespace ImporterVexel
