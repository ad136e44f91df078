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

// Every escape in a member name, every kind of value stepped over, and
// every kind of white space, with the places counted by hand.
TEST(JsonPlace, StepsOverEachKindOfValueAndReadsEachEscape) {
  const std::string text = R"({"s": "a\"}]{[", "n": -1.5e3, "t": true,)"
                           "\n\t"
                           R"("u\u00e9\u20AC\ud83d\ude00": null,)"
                           "\r\n"
                           R"( "e\"\\\/\b\f\n\r\t": [[1, {"x": []}], "]", {}],)"
                           "\n"
                           R"( "z": {"deep": [false, [null, "w"]]}})";
  const std::string e = "/e\"\\~1\b\f\n\r\t";
  struct Case {
    std::string pointer;
    std::int64_t line, column;
  } cases[] = {
      {"", 1, 1},
      {"/s", 1, 2},
      {"/n", 1, 18},
      {"/t", 1, 31},
      {"/t/x", 1, 31},
      {"/u\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", 2, 2},
      {e, 3, 2},
      {e + "/0", 3, 24},
      {e + "/0/1", 3, 28},
      {e + "/0/1/x", 3, 29},
      {e + "/0/1/x/0", 3, 29},
      {e + "/1", 3, 40},
      {e + "/2", 3, 45},
      {e + "/2/q", 3, 45},
      {e + "/3", 3, 2},
      {"/z", 4, 2},
      {"/z/deep", 4, 8},
      {"/z/deep/0", 4, 17},
      {"/z/deep/0/x", 4, 17},
      {"/z/deep/1", 4, 24},
      {"/z/deep/1/1", 4, 31},
      {"/z/deep/1/1/0", 4, 31},
      {"/missing", 1, 1},
  };
  std::vector<std::string> pointers;
  for (const Case& c : cases) {
    const vexel::TextPlace at = vexel::PlaceOfPointer(text, c.pointer);
    EXPECT_EQ(at.line, c.line) << c.pointer;
    EXPECT_EQ(at.column, c.column) << c.pointer;
    pointers.insert(pointers.begin(), c.pointer);  // in one pass, out of order
  }
  const std::vector<vexel::TextPlace> places = vexel::PlacesOfPointers(text, pointers);
  ASSERT_EQ(places.size(), std::size(cases));
  for (std::size_t k = 0; k < places.size(); ++k) {
    const Case& c = cases[places.size() - 1 - k];
    EXPECT_EQ(places[k].line, c.line) << c.pointer;
    EXPECT_EQ(places[k].column, c.column) << c.pointer;
  }
}

}  // namespace
