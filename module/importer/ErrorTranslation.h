#pragma once
// The one place where the importer turns an IVException into its result code.
// Every handler runs its whole body, null checks included, through it; other
// exceptions travel on to the dispatcher's guard.
#include <cstdint>

#include "common/IVException.h"

namespace ImporterVexel {

template <typename Body>
std::int32_t AnswerOf(Body&& body) {
  try {
    return body();
  } catch (const IVException& e) {
    return e.Code();
  }
}

}  // namespace ImporterVexel
