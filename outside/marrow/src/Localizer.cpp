/*
 * Finds display text by the part of a key before its '=' and converts it to UTF-16. Loaded files
 * and direct calls both store through SetTranslation, so a repeated key path keeps its latest
 * text.
 */
#include "marrow/config/Localizer.h"

#include <cstdlib>
#include <fstream>

#include "KeyValueText.h"
#include "marrow/utility/UTFConversion.h"

namespace marrow::config {

Localizer& Localizer::Get() {
  static Localizer instance;
  return instance;
}

Localizer::Localizer() {
  if (const char* path = std::getenv("MARROW_TRANSLATIONS")) LoadTranslations(path);
}

Localizer::~Localizer() = default;

UTF16String Localizer::Localize(const char* key) {
  const std::string full = key ? key : "";
  const auto eq = full.find('=');
  // "$$$/A=Hi" gives path "$$$/A" and text "Hi". Without '=', eq is npos, so the whole key is the
  // path and the default is empty.
  const std::string path = full.substr(0, eq);
  std::string text = eq == std::string::npos ? std::string() : full.substr(eq + 1);
  {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = translations.find(path);
    if (found != translations.end()) text = found->second;
  }
  return utility::UTF8to16(AsUTF8(text));
}

bool Localizer::LoadTranslations(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Lines are already split at '\n', so this separator never cuts an item and a ';' stays in the
  // text.
  ForEachKeyValue(in, '\n', [this](const std::string& keyPath, const std::string& text) {
    SetTranslation(keyPath, text);
  });
  return true;
}

void Localizer::SetTranslation(const std::string& keyPath, const std::string& utf8Text) {
  std::lock_guard<std::mutex> lock(mutex);
  translations[keyPath] = utf8Text;
}

void Localizer::ClearTranslations() {
  std::lock_guard<std::mutex> lock(mutex);
  translations.clear();
}

}  // namespace marrow::config
