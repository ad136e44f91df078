#pragma once
// Engine results the player host examines: anything but 0 throws code 5.
#include "VexelPlayer.h"
#include "dispatch/ResultCodes.h"
#include "importer/IVException.h"

namespace ImporterVexel {

inline void Check(VPError error) {
  if (error != 0) throw IVException(result::kGeneralFailure);
}

}  // namespace ImporterVexel
