#pragma once
// The result code a call of the module's insides throws.
#include <cstdint>

#include "common/IVException.h"

namespace testsupport {

// The code of the IVException that `call` throws, or 0.
template <typename Call>
std::int32_t CodeOf(Call&& call) {
  try {
    call();
    return 0;
  } catch (const ImporterVexel::IVException& e) {
    return e.Code();
  }
}

}  // namespace testsupport
