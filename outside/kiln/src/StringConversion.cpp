/*
 * Turns marrow's UTF-16 text into a std::string of UTF-8 bytes.
 */
#include "kiln/StringConversion.h"

#include "marrow/utility/UTFConversion.h"

namespace Kiln {

std::string MakeStdString(const marrow::UTF16String& text) { return marrow::AsNarrow(marrow::utility::UTF16to8(text)); }

}  // namespace Kiln
