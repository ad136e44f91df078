/*
 * Reads a true-or-false entry from the debug database and uses it to make chosen frames fail on
 * purpose. The default is written out as text and parsed back like a stored entry.
 */
#include "playerhost/DebugSetting.h"

#include "common/IVException.h"
#include "marrow/UTF16StringStream.h"
#include "marrow/utility/UTFConversion.h"
#include "platform/ResultCodes.h"

namespace ImporterVexel {

bool GetDebugBool(marrow::debug::DebugDatabase& database, const marrow::UTF8String& key, const bool& defaultValue) {
  marrow::oUTF16StringStream defaultText;
  defaultText.exceptions(std::ios::badbit);
  defaultText.setf(std::ios::boolalpha);
  defaultText << defaultValue;
  const marrow::UTF8String entry = database.GetEntry(key, marrow::utility::UTF16to8(defaultText.str()));
  const marrow::UTF16String text = marrow::utility::UTF8to16(entry);
  marrow::iUTF16StringStream in(text);
  in.setf(std::ios::boolalpha);
  bool value = false;
  in >> value;
  if (in.fail() || in.bad()) return false;
  // The whole entry is the word, white space aside: "truex" is not true.
  const std::size_t end = in.eof() ? text.size() : static_cast<std::size_t>(in.tellg());
  // With "true " the search starts at 4 and meets only a space; with "truex" it finds the x there.
  if (text.find_first_not_of(u" \t\r\n", end) != marrow::UTF16String::npos) return false;
  return value;
}

void CheckForcedMemoryError(std::int32_t frame) {
  const marrow::UTF8String key(reinterpret_cast<const marrow::UTF8Char*>(kForceMemErrorKey));
  // Frame 0 counts too: frames 0, 10 and 20 throw, 9 and 11 pass.
  if (GetDebugBool(marrow::debug::DebugDatabase::Instance(), key, false) && frame % 10 == 0) {
    throw IVException(result::kMemoryFailure);
  }
}

}  // namespace ImporterVexel
