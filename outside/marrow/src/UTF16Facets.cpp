// The char16_t members that libstdc++ declares but never defines, and the
// explicit instantiations that the stream header declares extern.
#include <cstring>

#include "marrow/UTF16StringStream.h"

namespace std {

namespace {
// Any unit from 0x80 up belongs to no class. The range test must come first, because the cast to
// char would otherwise fold 0x0141 into 0x41, the letter 'A'.
bool ClassicIs(ctype_base::mask m, char16_t c) {
  return c < 0x80 && use_facet<ctype<char>>(locale::classic()).is(m, static_cast<char>(c));
}
}  // namespace

template <>
ctype<char16_t>::~ctype() {}
template <>
bool ctype<char16_t>::do_is(mask m, char16_t c) const {
  return ClassicIs(m, c);
}
template <>
const char16_t* ctype<char16_t>::do_is(const char16_t* lo, const char16_t* hi, mask* vec) const {
  // Each unit is tested against every class and collects the bits of those that match: 'a' gets
  // print, lower, alpha and xdigit.
  static const mask kClasses[] = {space, print, cntrl, upper, lower, alpha, digit, punct, xdigit, blank};
  for (; lo < hi; ++lo, ++vec) {
    *vec = mask();
    for (mask m : kClasses)
      if (ClassicIs(m, *lo)) *vec = static_cast<mask>(*vec | m);
  }
  return hi;
}
template <>
const char16_t* ctype<char16_t>::do_scan_is(mask m, const char16_t* lo, const char16_t* hi) const {
  while (lo < hi && !ClassicIs(m, *lo)) ++lo;
  // Equals hi when no unit of the range is in the class.
  return lo;
}
template <>
const char16_t* ctype<char16_t>::do_scan_not(mask m, const char16_t* lo, const char16_t* hi) const {
  while (lo < hi && ClassicIs(m, *lo)) ++lo;
  return lo;
}
template <>
char16_t ctype<char16_t>::do_toupper(char16_t c) const {
  // The ASCII cases lie 32 apart: 'a' (97) becomes 'A' (65). Other units come back unchanged.
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}
template <>
const char16_t* ctype<char16_t>::do_toupper(char16_t* lo, const char16_t* hi) const {
  for (; lo < hi; ++lo) *lo = do_toupper(*lo);
  return hi;
}
template <>
char16_t ctype<char16_t>::do_tolower(char16_t c) const {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}
template <>
const char16_t* ctype<char16_t>::do_tolower(char16_t* lo, const char16_t* hi) const {
  for (; lo < hi; ++lo) *lo = do_tolower(*lo);
  return hi;
}
template <>
char16_t ctype<char16_t>::do_widen(char c) const {
  // Going through unsigned char keeps byte 0xE9 at 0x00E9; where char is signed, a direct cast
  // would give 0xFFE9.
  return static_cast<char16_t>(static_cast<unsigned char>(c));
}
template <>
const char* ctype<char16_t>::do_widen(const char* lo, const char* hi, char16_t* to) const {
  for (; lo < hi; ++lo, ++to) *to = do_widen(*lo);
  return hi;
}
template <>
char ctype<char16_t>::do_narrow(char16_t c, char fallback) const {
  // A unit outside ASCII becomes the caller's fallback rather than a truncated byte.
  return c < 0x80 ? static_cast<char>(c) : fallback;
}
template <>
const char16_t* ctype<char16_t>::do_narrow(const char16_t* lo, const char16_t* hi, char fallback, char* to) const {
  for (; lo < hi; ++lo, ++to) *to = do_narrow(*lo, fallback);
  return hi;
}

template <>
void numpunct<char16_t>::_M_initialize_numpunct(__c_locale) {
  // A cache handed to the constructor is reused; either way the destructor below deletes it.
  if (!_M_data) _M_data = new __numpunct_cache<char16_t>;
  // Static arrays, because the cache keeps bare pointers to them and does not free them.
  static const char16_t kTrue[] = u"true";
  static const char16_t kFalse[] = u"false";
  _M_data->_M_grouping = "";
  _M_data->_M_grouping_size = 0;
  // With grouping off the separator set below is not written: 1234567 prints without commas.
  _M_data->_M_use_grouping = false;
  _M_data->_M_decimal_point = u'.';
  _M_data->_M_thousands_sep = u',';
  _M_data->_M_truename = kTrue;
  _M_data->_M_truename_size = 4;
  _M_data->_M_falsename = kFalse;
  _M_data->_M_falsename_size = 5;
  // The atoms are the ASCII digits, signs and letters that number formatting and parsing work
  // with, so a plain cast widens them exactly.
  for (size_t i = 0; i < __num_base::_S_oend; ++i) _M_data->_M_atoms_out[i] = char16_t(__num_base::_S_atoms_out[i]);
  for (size_t i = 0; i < __num_base::_S_iend; ++i) _M_data->_M_atoms_in[i] = char16_t(__num_base::_S_atoms_in[i]);
}
template <>
numpunct<char16_t>::~numpunct() {
  delete _M_data;
}

// These provide the definitions behind the header's extern declarations. The specializations above
// must stay ahead of them, since a member may not be specialized after it has been instantiated.
template class basic_ios<char16_t>;
template class basic_streambuf<char16_t>;
template class basic_ostream<char16_t>;
template class basic_istream<char16_t>;
template class basic_stringbuf<char16_t>;
template class basic_ostringstream<char16_t>;
template class basic_istringstream<char16_t>;
template class num_put<char16_t>;
template class num_get<char16_t>;

}  // namespace std

namespace marrow {

const std::locale& UTF16Locale() {
  static const std::locale locale = [] {
    // Each step copies the previous locale and adds one facet. The facets are created with a
    // reference count of zero, so the locales own them and delete them with the last user.
    std::locale l(std::locale::classic(), new std::ctype<char16_t>);
    l = std::locale(l, new std::numpunct<char16_t>);
    l = std::locale(l, new std::num_put<char16_t>);
    return std::locale(l, new std::num_get<char16_t>);
  }();
  return locale;
}

}  // namespace marrow
