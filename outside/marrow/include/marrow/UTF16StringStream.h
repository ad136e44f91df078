#pragma once
#include <locale>
#include <sstream>

#include "marrow/Export.h"
#include "marrow/Strings.h"

// libstdc++ ships no ctype, numpunct, num_put or num_get facets for char16_t,
// so a plain 16-bit stream throws std::bad_cast on the first formatted
// insertion and silently fails every extraction. marrow supplies those facets
// (classic "C" rules: ASCII classification, '.' as decimal point, "true" and
// "false" as boolean words) and instantiates the 16-bit stream templates once,
// in marrow itself, so that every user of these streams shares one set of
// facet ids and one locale.
extern template class std::basic_ios<char16_t>;
extern template class std::basic_streambuf<char16_t>;
extern template class std::basic_ostream<char16_t>;
extern template class std::basic_istream<char16_t>;
extern template class std::basic_stringbuf<char16_t>;
extern template class std::basic_ostringstream<char16_t>;
extern template class std::basic_istringstream<char16_t>;
extern template class std::num_put<char16_t>;
extern template class std::num_get<char16_t>;

namespace marrow {

// The classic locale with marrow's 16-bit facets added.
MARROW_API const std::locale& UTF16Locale();

class oUTF16StringStream : public std::basic_ostringstream<UTF16Char> {
 public:
  oUTF16StringStream() { imbue(UTF16Locale()); }
};

class iUTF16StringStream : public std::basic_istringstream<UTF16Char> {
 public:
  explicit iUTF16StringStream(const UTF16String& text) : std::basic_istringstream<UTF16Char>(text) {
    imbue(UTF16Locale());
  }
};

}  // namespace marrow
