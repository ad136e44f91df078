// The engine's JSON reader, driven directly: where it places a failure and
// what it says was expected there, its limits, and the document it builds
// (an ordered object keeps the first place of a member named twice and its
// last value, as JSON.parse does).
#include <gtest/gtest.h>

#include <string>

#include "Json.h"

namespace {

using vexel::JsonFailure;

// Lines and columns count from 1, and the end of the text lies one past the last character: column
// 6 for the five characters of "[1, 2". A failure inside a value is placed where reading stopped,
// not where the value began: at the bad byte of the string, column 4, and at the bracket after
// "1.", also column 4.
TEST(JsonReader, PlacesEachSyntaxErrorAndSaysWhatWasExpected) {
  struct Case {
    const char* name;
    // The row with a NUL byte passes its length, 7, because a string built from the bare literal
    // would end at the NUL.
    std::string text;
    std::int64_t line, column;
    const char* said;  // a part of the message
  } cases[] = {
      {"a word after a value", "{\"a\": 10 x}", 1, 10, "\"x\" where ',' or '}' was expected"},
      {"on a later line", "{\n  \"a\": 1,\n  \"b\" 2\n}", 3, 7, "\"2\" where ':' and a value was expected"},
      {"a member name without quotes", "{a:1}", 1, 2, "where a member name in quotes or '}' was expected"},
      {"an array cut short", "[1, 2", 1, 6, "the end of the text where ',' or ']' was expected"},
      {"an empty text", "", 1, 1, "the end of the text where a value was expected"},
      {"a second document", "{} {}", 1, 4, "where nothing more after the document was expected"},
      {"a string that is not UTF-8", "[\"a\xff\"]", 1, 4, "a string that is not JSON"},
      {"a number cut short", "[1.]", 1, 4, "\"1.]\""},
      {"a number beyond a double", "[1e999]", 1, 6, "the number \"1e999\" is beyond what a double holds"},
      {"a NUL byte", std::string("[1,\0 2]", 7), 1, 4, "a NUL byte"},
  };
  for (const Case& c : cases) {
    nlohmann::json document;
    const JsonFailure failure = vexel::ParseJsonDocument(c.text, document);
    EXPECT_EQ(failure.kind, JsonFailure::Kind::kSyntax) << c.name;
    EXPECT_EQ(failure.line, c.line) << c.name;
    EXPECT_EQ(failure.column, c.column) << c.name;
    // Searching backwards from position 0 can match at the very start alone, so this tests that
    // the message begins with the prefix.
    EXPECT_EQ(failure.message.rfind("not JSON: ", 0), 0u) << c.name << ": " << failure.message;
    EXPECT_NE(failure.message.find(c.said), std::string::npos) << c.name << ": " << failure.message;
  }
}

// Each row goes just past one limit. "[1,2,3,4]" breaks a limit of 4 values because the array
// counts as well, which makes five; "[[[[1]]]]" has four levels where 3 are allowed; and "[1,2,3]"
// is 7 bytes long where 4 are allowed.
TEST(JsonReader, RefusesBeyondItsLimitsWithoutAPlace) {
  struct Case {
    const char* name;
    std::string text;
    // In order: bytes, levels, values, members of an object. Limits that a row leaves out keep the
    // initial values the struct gives them.
    vexel::JsonLimits limits;
    JsonFailure::Kind kind;
    const char* said;
  } cases[] = {
      {"too deep", "[[[[1]]]]", {1024, 3}, JsonFailure::Kind::kTooDeep, "deeper than 3 levels"},
      {"too many values", "[1,2,3,4]", {1024, 32, 4}, JsonFailure::Kind::kTooLarge, "more than 4 JSON values"},
      {"too many members", R"({"a":1,"b":2,"c":3})", {1024, 32, 100, 2}, JsonFailure::Kind::kTooLarge,
       "more than 2 members"},
      {"too many bytes", "[1,2,3]", {4}, JsonFailure::Kind::kTooLarge, "larger than"},
  };
  for (const Case& c : cases) {
    nlohmann::json document;
    const JsonFailure failure = vexel::ParseJsonDocument(c.text, document, c.limits);
    EXPECT_EQ(failure.kind, c.kind) << c.name;
    EXPECT_EQ(failure.line, 0) << c.name;
    EXPECT_NE(failure.message.find(c.said), std::string::npos) << c.name << ": " << failure.message;
  }
}

TEST(JsonReader, BuildsTheDocumentAsJsonParseReadsIt) {
  // Large enough objects for the reader's set of names, and nested ones.
  std::string wide = "{";
  // Writes k0 to k39; the line after it names k3 a second time, so 41 members are read and 40
  // remain.
  for (int i = 0; i < 40; ++i) wide += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  wide += "\"k3\":\"again\"}";
  const std::string text = R"({"b":[1,{"x":1,"y":[true,null]},2.5],"a":{"z":1,"z":2},"wide":)" + wide +
                           R"(,"c":"last","b":"again"})";

  nlohmann::ordered_json ordered;
  vexel::DuplicateMembers duplicates;
  ASSERT_EQ(vexel::ParseJsonDocument(text, ordered, {}, &duplicates).kind, JsonFailure::Kind::kNone);
  // "b" opens the text as an array and closes it as "again", so the result holds it first with the
  // last value. The part under "wide" is compared with what the library's own ordered parse makes
  // of the same text.
  EXPECT_EQ(ordered.dump(), R"({"b":"again","a":{"z":2},"wide":)" + nlohmann::ordered_json::parse(wide).dump() +
                                R"(,"c":"last"})");
  EXPECT_EQ(ordered["wide"]["k3"], "again");
  EXPECT_EQ(ordered["wide"].size(), 40u);
  // Repeats are listed as JSON pointers in the order in which the second naming is met. "b" was
  // named first of all but comes last here, because its repeat ends the text.
  EXPECT_EQ(duplicates.first, (std::vector<std::string>{"/a/z", "/wide/k3", "/b"}));
  EXPECT_EQ(duplicates.count, 3u);

  // The same text into the unordered type and without the list of duplicates, which is optional.
  // The result must equal the library's own parse.
  nlohmann::json unordered;
  ASSERT_EQ(vexel::ParseJsonDocument(text, unordered).kind, JsonFailure::Kind::kNone);
  EXPECT_EQ(unordered, nlohmann::json::parse(text));
}

// The whole message, for each kind of place the parser can stop at.
TEST(JsonReader, SaysWhatItFoundAndWhatWasExpectedThere) {
  // What is expected depends on what came before: after "[" a value or the closing bracket, but
  // after a comma a value alone, which is why "[1.]" and "[1,1.]" differ in their messages.
  struct Case {
    std::string text;
    // A whole token in the wrong place is reported at its last character. The string of 26 letters
    // opens at column 6, so its closing quote, and the failure, are at 33.
    std::int64_t line, column;
    // The text found is cut after 20 characters of the source and then marked with dots: the
    // opening quote and the letters a to s make 20. Quotes and backslashes inside it appear as
    // their hexadecimal codes, <22> and <5C>, and count as one character each.
    const char* message;
  } cases[] = {
      {"{\"a\": 10 x}", 1, 10, "not JSON: \"x\" where ',' or '}' was expected"},
      {"[10 x]", 1, 5, "not JSON: \"x\" where ',' or ']' was expected"},
      {"{ a:1}", 1, 3, "not JSON: \"a\" where a member name in quotes or '}' was expected"},
      {"[ }", 1, 3, "not JSON: \"}\" where a value or ']' was expected"},
      {"{a:1}", 1, 2, "not JSON: \"a\" where a member name in quotes or '}' was expected"},
      {"[}", 1, 2, "not JSON: \"}\" where a value or ']' was expected"},
      {"{\"a\":1,}", 1, 8, "not JSON: \"}\" where a member name in quotes was expected"},
      {"[1 ,]", 1, 5, "not JSON: \"]\" where a value was expected"},
      {"[1,\n x]", 2, 2, "not JSON: \"x\" where a value was expected"},
      {"{\"a\":}", 1, 6, "not JSON: \"}\" where a value was expected"},
      {"{\"a\": 1\n x}", 2, 2, "not JSON: \"x\" where ',' or '}' was expected"},
      {"[1,1.]", 1, 6, "not JSON: \"1.]\" where a value was expected"},
      {"{\"a\" 1}", 1, 6, "not JSON: \"1\" where ':' and a value was expected"},
      {"[1, 2", 1, 6, "not JSON: the end of the text where ',' or ']' was expected"},
      {"", 1, 1, "not JSON: the end of the text where a value was expected"},
      {"{} {}", 1, 4, "not JSON: \"{\" where nothing more after the document was expected"},
      {"[1.]", 1, 4, "not JSON: \"1.]\" where a value or ']' was expected"},
      {"[\"\\x\"]", 1, 4,
       "not JSON: a string that is not JSON (a control character, a bad escape, or text that is not UTF-8) "
       "where a value or ']' was expected"},
      {"{\"a\" \"abcdefghijklmnopqrstuvwxyz\"}", 1, 33,
       "not JSON: \"<22>abcdefghijklmnopqrs...\" where ':' and a value was expected"},
      {"{\"a\" \"abcdefghijklmnopq\\\"\"}", 1, 26,
       "not JSON: \"<22>abcdefghijklmnopq<5C><22>...\" where ':' and a value was expected"},
      {"{\"a\" \"\"}", 1, 7, "not JSON: \"<22><22>\" where ':' and a value was expected"},
      {"[\"a\\\"", 1, 6, "not JSON: the end of the text where a value or ']' was expected"},
      {"[1e999]", 1, 6, "not JSON: the number \"1e999\" is beyond what a double holds"},
      {std::string("{\n \"a\": [1,\0 2]}", 16), 2, 10, "not JSON: a NUL byte"},
      {"\n\n  [1\n   x]", 4, 4, "not JSON: \"x\" where ',' or ']' was expected"},
  };
  for (const Case& c : cases) {
    nlohmann::json document;
    const JsonFailure failure = vexel::ParseJsonDocument(c.text, document);
    EXPECT_EQ(failure.kind, JsonFailure::Kind::kSyntax) << c.text;
    EXPECT_EQ(failure.message, c.message) << c.text;
    EXPECT_EQ(failure.line, c.line) << c.text;
    EXPECT_EQ(failure.column, c.column) << c.text;
  }
}

// The names at the top level, found without parsing the values between.
TEST(JsonReader, FindsTheTopLevelNamesUntilTheObjectEnds) {
  using Names = std::vector<std::string>;
  // A name counts once its closing quote is read, even where no colon follows. The scan stops at
  // the first thing that breaks the object, such as a missing comma, a name without quotes or a
  // value that never ends, and keeps the names found so far. Text whose top level is no object
  // gives none.
  struct Case {
    std::string text;
    Names names;
  } cases[] = {
      {R"({"a":1,"b":"x","c":[1,{"d":2}],"e":{"f":[]},"g":true})", {"a", "b", "c", "e", "g"}},
      {"\xEF\xBB\xBF \n\t{\r\"a\" : 1}", {"a"}},
      {R"({"a": "}{][\"", "b": {"x": "]}"}, "c": [["[", "\"]"]], "d": 0})", {"a", "b", "c", "d"}},
      {R"({"a\"b": 1, "c\u00e9": 2, "~/": 3})", {"a\"b", "c\xc3\xa9", "~/"}},
      {"{\"a\":1\t,\"b\":2\r\n,\"c\":3 ,\"d\":4}", {"a", "b", "c", "d"}},
      {R"({"a":1,"b":2)", {"a", "b"}},
      {R"({"a": 1 "b": 2})", {"a"}},
      {R"({"a" 1, "b": 2})", {"a"}},
      {R"({"a": [1, {"b": 2})", {"a"}},
      {R"({"a": "open)", {"a"}},
      {R"({"a": 1, b: 2})", {"a"}},
      {R"({"a)", {}},
      {"{}", {}},
      {"[{\"a\":1}]", {}},
      {"[\"layers\", 1]", {}},
      {"", {}},
      {"  ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(vexel::TopLevelNames(c.text), c.names) << c.text;
}

}  // namespace
