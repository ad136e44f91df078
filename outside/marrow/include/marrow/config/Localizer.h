#pragma once
#include <mutex>
#include <string>
#include <unordered_map>

#include "marrow/Export.h"
#include "marrow/Strings.h"

namespace marrow::config {

// Display texts for localization keys of the form "$$$/Path/To/Key=Default".
//
// A key's display text is its loaded translation, or else the default text
// after the first '='. Translations are loaded from a UTF-8 file of
// "$$$/Path/To/Key=Text" lines (blank lines and lines starting with '#' are
// skipped); the file named by the environment variable MARROW_TRANSLATIONS is
// loaded when the localizer is first used.
class MARROW_API Localizer {
 public:
  static Localizer& Get();

  virtual ~Localizer();

  // The display text for `key` (zero-terminated), as UTF-16.
  virtual UTF16String Localize(const char* key);

  // Adds the translations of a file; answers false when it cannot be read.
  bool LoadTranslations(const std::string& path);
  void SetTranslation(const std::string& keyPath, const std::string& utf8Text);
  void ClearTranslations();

 private:
  Localizer();
  std::mutex mutex;
  std::unordered_map<std::string, std::string> translations;
};

}  // namespace marrow::config
