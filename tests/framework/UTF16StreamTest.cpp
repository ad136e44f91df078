/*
 * Checks UTF-16 streams by inserting or extracting values and comparing with expected ones; every
 * table row gets a fresh stream, so flags and error state never carry over.
 */
#include <gtest/gtest.h>

#include "marrow/UTF16StringStream.h"

namespace {

TEST(UTF16Streams, InsertBooleansAsWords) {
  for (bool value : {true, false}) {
    marrow::oUTF16StringStream out;
    // An exception raised inside the insertion is then rethrown here instead of only marking the
    // stream bad.
    out.exceptions(std::ios::badbit);
    out.setf(std::ios::boolalpha);
    out << value;
    EXPECT_EQ(out.str(), value ? u"true" : u"false");
  }
}

TEST(UTF16Streams, InsertNumbersAndText) {
  marrow::oUTF16StringStream out;
  out << 42 << u' ' << -7 << u' ' << 2.5;
  EXPECT_EQ(out.str(), u"42 -7 2.5");
}

TEST(UTF16Streams, ExtractBooleanWordsOnlyInLowerCase) {
  struct Case {
    const char16_t* text;
    bool ok;
    bool value;
  } cases[] = {
      {u"true", true, true},  {u"false", true, false}, {u"TRUE", false, false}, {u"1", false, false},
      {u"yes", false, false}, {u"", false, false},     {u"tru", false, false},
  };
  for (const auto& c : cases) {
    marrow::iUTF16StringStream in{marrow::UTF16String(c.text)};
    in.setf(std::ios::boolalpha);
    bool value = false;
    in >> value;
    // Reaching the end of input is not counted as failure; the label is the first code unit as a
    // number, 0 for empty text.
    EXPECT_EQ(!in.fail() && !in.bad(), c.ok) << static_cast<int>(c.text[0]);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(UTF16Streams, ExtractNumbers) {
  marrow::iUTF16StringStream in{marrow::UTF16String(u"17 -3")};
  int a = 0, b = 0;
  in >> a >> b;
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(a, 17);
  EXPECT_EQ(b, -3);
}

}  // namespace
