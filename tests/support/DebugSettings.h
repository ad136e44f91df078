#pragma once
// Setting and clearing the module's debug setting, as a host would.
#include "marrow/debug/DebugDatabase.h"

namespace testsupport {

// Sets "ImporterVexelForceMemError" to `value`, or removes it for null.
inline void SetForceMemError(const char* value) {
  auto& db = marrow::debug::DebugDatabase::Instance();
  const marrow::UTF8String key = marrow::AsUTF8("ImporterVexelForceMemError");
  if (value) {
    db.SetEntry(key, marrow::AsUTF8(value));
  } else {
    db.RemoveEntry(key);
  }
}

}  // namespace testsupport
