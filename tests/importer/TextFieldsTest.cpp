// Text cut to fit a fixed field of a host record: only between whole UTF-8
// characters, also when the field holds none of the first one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "importer/TextFields.h"

namespace {

using ImporterVexel::CopyTextField;

TEST(TextFields, CutOnlyBetweenWholeCharacters) {
  const std::string euroX = "\xe2\x82\xac" "x";  // a three-byte character, then one byte
  const std::string face = "\xf0\x9f\x98\x80";   // a four-byte character
  struct Case {
    std::string text;
    std::size_t capacity;
    std::string field;
  } cases[] = {
      {"\xc3\xa9", 2, ""},  // one byte of room: the first character is cut at its first byte
      {"\xc3\xa9", 3, "\xc3\xa9"},
      {euroX, 1, ""},
      {euroX, 2, ""},
      {euroX, 3, ""},
      {euroX, 4, "\xe2\x82\xac"},
      {euroX, 5, euroX},
      {face, 4, ""},
      {face, 5, face},
      {"a" + face, 4, "a"},
      {"abc", 3, "ab"},
      {"abc", 4, "abc"},
  };
  for (const Case& c : cases) {
    char field[8];
    std::memset(field, 'Z', sizeof field);
    CopyTextField(field, c.capacity, c.text);
    EXPECT_EQ(std::string(field), c.field) << c.text.size() << " bytes into " << c.capacity;
    EXPECT_EQ(field[c.capacity], 'Z') << "written past the field";
  }
  char untouched = 'Z';
  CopyTextField(&untouched, 0, "abc");  // no room even for the zero
  EXPECT_EQ(untouched, 'Z');
}

}  // namespace
