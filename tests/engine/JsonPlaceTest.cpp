// The places of JSON pointers in a document's text, as the checker gives them.
#include <gtest/gtest.h>

#include "JsonPlace.h"

namespace {

TEST(JsonPlace, PointsAtTheMemberTheElementOrTheDeepestValueOnTheWay) {
  const std::string text = "{\"a\": [1, {\"b~/c\": 2}],\n \"d\": {\"e\": 3, \"e\": 4},\n \"k\\u00e9\": 5}";
  struct Case {
    const char* pointer;
    std::int64_t line, column;
  } cases[] = {
      {"", 1, 1},
      {"/a", 1, 2},          // a member: its name
      {"/a/1", 1, 11},       // an element: its first character
      {"/a/1/b~0~1c", 1, 12},
      {"/d/e", 2, 16},       // named twice: the last, as the parser keeps it
      {"/d/missing", 2, 2},  // missing: the object that lacks it
      {"/a/7", 1, 2},
      {"/a/01", 1, 2},  // not an index
      {"/a/0/deeper", 1, 8},
      {"/k\xc3\xa9", 3, 2},  // an escaped name, read as UTF-8
  };
  for (const Case& c : cases) {
    const vexel::TextPlace at = vexel::PlaceOfPointer(text, c.pointer);
    EXPECT_EQ(at.line, c.line) << c.pointer;
    EXPECT_EQ(at.column, c.column) << c.pointer;
  }
  EXPECT_EQ(vexel::PlaceOfPointer("", "").line, 0);
  EXPECT_EQ(vexel::PlaceOfPointer("  [1,\n\t[2, 3]]", "/1/1").column, 6);
}

}  // namespace
