#pragma once
// The debug setting that makes every tenth frame fail as if memory ran out.
#include <cstdint>

#include "marrow/debug/DebugDatabase.h"

namespace ImporterVexel {

inline constexpr const char* kForceMemErrorKey = "ImporterVexelForceMemError";

// The entry `key` read as the word true or false, white space around it
// ignored; anything else is false, and no entry is `defaultValue`.
bool GetDebugBool(marrow::debug::DebugDatabase& database, const marrow::UTF8String& key, const bool& defaultValue);

// Throws IVException 4 when the setting is true and `frame` is a multiple of 10.
void CheckForcedMemoryError(std::int32_t frame);

}  // namespace ImporterVexel
