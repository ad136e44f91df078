#pragma once
#include <map>
#include <mutex>

#include "marrow/Export.h"
#include "marrow/Strings.h"

namespace marrow::debug {

// The process's debug settings: UTF-8 keys with UTF-8 text values.
//
// Entries can be set in code, or before start-up through the environment:
// MARROW_DEBUG_SETTINGS holds "Key=Value" pairs separated by ';', and
// MARROW_DEBUG_FILE names a file of "Key=Value" lines. Both are read when the
// database is first used; the variable's entries win over the file's.
class MARROW_API DebugDatabase {
 public:
  static DebugDatabase& Instance();

  // The value of `key`, or `defaultValue` when there is no entry.
  UTF8String GetEntry(const UTF8String& key, const UTF8String& defaultValue);

  void SetEntry(const UTF8String& key, const UTF8String& value);
  void RemoveEntry(const UTF8String& key);
  void Clear();
  // Parses "Key=Value" pairs separated by ';' or line breaks.
  void LoadPairs(const std::string& text);

 private:
  DebugDatabase();
  std::mutex mutex;
  std::map<UTF8String, UTF8String> entries;
};

}  // namespace marrow::debug
