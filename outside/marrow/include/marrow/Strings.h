#pragma once
#include <cstdint>
#include <string>

namespace marrow {

// UTF-8 text as unsigned 8-bit code units and UTF-16 text as 16-bit units.
using UTF8Char = std::uint8_t;
using UTF8String = std::basic_string<UTF8Char>;
using UTF16Char = char16_t;
using UTF16String = std::basic_string<UTF16Char>;

// Byte-for-byte views between narrow strings and UTF8String.
inline UTF8String AsUTF8(const std::string& text) { return UTF8String(text.begin(), text.end()); }
inline std::string AsNarrow(const UTF8String& text) { return std::string(text.begin(), text.end()); }

}  // namespace marrow
