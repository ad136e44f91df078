/*
 * Keeps a mutex-guarded map of settings, filled from the environment on first use and open to
 * change afterwards. Bulk text goes through LoadPairs, which stores item by item, so the last of
 * several equal keys wins.
 */
#include "marrow/debug/DebugDatabase.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "KeyValueText.h"

namespace marrow::debug {

DebugDatabase& DebugDatabase::Instance() {
  static DebugDatabase instance;
  return instance;
}

DebugDatabase::DebugDatabase() {
  if (const char* file = std::getenv("MARROW_DEBUG_FILE")) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    // An unreadable file inserts nothing, so LoadPairs gets empty text.
    text << in.rdbuf();
    LoadPairs(text.str());
  }
  if (const char* pairs = std::getenv("MARROW_DEBUG_SETTINGS")) LoadPairs(pairs);
}

UTF8String DebugDatabase::GetEntry(const UTF8String& key, const UTF8String& defaultValue) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = entries.find(key);
  return found == entries.end() ? defaultValue : found->second;
}

void DebugDatabase::SetEntry(const UTF8String& key, const UTF8String& value) {
  std::lock_guard<std::mutex> lock(mutex);
  entries[key] = value;
}

void DebugDatabase::RemoveEntry(const UTF8String& key) {
  std::lock_guard<std::mutex> lock(mutex);
  entries.erase(key);
}

void DebugDatabase::Clear() {
  std::lock_guard<std::mutex> lock(mutex);
  entries.clear();
}

void DebugDatabase::LoadPairs(const std::string& text) {
  std::istringstream in(text);
  // No lock is held here: SetEntry takes the non-recursive mutex per pair, and holding it already
  // would deadlock. "A=1;B=2=3" stores A as "1" and B as "2=3".
  ForEachKeyValue(in, ';', [this](const std::string& key, const std::string& value) {
    if (!key.empty()) SetEntry(AsUTF8(key), AsUTF8(value));
  });
}

}  // namespace marrow::debug
