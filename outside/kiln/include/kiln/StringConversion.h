#pragma once
#include <string>

#include "kiln/Export.h"
#include "marrow/Strings.h"

namespace Kiln {

// The UTF-16 text as a narrow string in UTF-8 (ill-formed pieces become
// U+FFFD, as in marrow's conversions).
KILN_API std::string MakeStdString(const marrow::UTF16String& text);

}  // namespace Kiln
