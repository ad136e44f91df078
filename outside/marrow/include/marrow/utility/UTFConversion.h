#pragma once
#include "marrow/Export.h"
#include "marrow/Strings.h"

namespace marrow::utility {

// Conversions between UTF-16 and UTF-8, exact for every code point.
//
// Ill-formed input is never rejected: each maximal ill-formed piece (a lone
// surrogate in UTF-16; a stray continuation byte, a truncated, overlong or
// surrogate-encoding sequence, or a value above U+10FFFF in UTF-8) becomes
// one U+FFFD REPLACEMENT CHARACTER, and conversion goes on after it.
MARROW_API UTF8String UTF16to8(const UTF16String& text);
MARROW_API UTF16String UTF8to16(const UTF8String& text);

}  // namespace marrow::utility
