// The compact document against the full reader: it reads what the full
// reader reads into the same values, in the same order, and leaves to the
// full reader whatever it could not read exactly as that one does.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "CompactJson.h"
#include "Json.h"
#include "support/KeptDocuments.h"

namespace {

using vexel::CompactDocument;
using vexel::CompactJson;
using vexel::CompactRead;
using vexel::OrderedJson;

// Where `compact` first differs from `full` (a JSON pointer and what), or
// empty if they are the same value.
std::string Difference(const OrderedJson& full, const CompactJson& compact, const std::string& at = "") {
  const auto said = [&](const std::string& what) { return (at.empty() ? "/" : at) + ": " + what; };
  if (full.is_object() != compact.is_object() || full.is_array() != compact.is_array() ||
      full.is_string() != compact.is_string() || full.is_boolean() != compact.is_boolean() ||
      full.is_null() != compact.is_null() || full.is_number_float() != compact.is_number_float() ||
      full.is_number_integer() != compact.is_number_integer() ||
      full.is_number_unsigned() != compact.is_number_unsigned()) {
    return said(std::string("types differ: ") + full.type_name());
  }
  if (full.size() != compact.size()) return said("sizes differ");
  if (full.is_object()) {
    auto member = compact.begin();
    for (auto it = full.begin(); it != full.end(); ++it, ++member) {
      if (member.key() != it.key()) return said("member " + it.key() + " named " + member.key());
      const std::string inner = Difference(it.value(), member.value(), at + "/" + it.key());
      if (!inner.empty()) return inner;
    }
    return "";
  }
  if (full.is_array()) {
    for (std::size_t i = 0; i < full.size(); ++i) {
      const std::string inner = Difference(full[i], compact[i], at + "/" + std::to_string(i));
      if (!inner.empty()) return inner;
    }
    return "";
  }
  if (full.is_string() && full.get<std::string>() != compact.get<std::string>()) return said("strings differ");
  if (full.is_boolean() && full.get<bool>() != compact.get<bool>()) return said("booleans differ");
  if (full.is_number_float()) {
    const double a = full.get<double>(), b = compact.get<double>();
    if (std::memcmp(&a, &b, sizeof a) != 0) return said("numbers differ: " + full.dump());
  }
  if (full.is_number_unsigned() && full.get<std::uint64_t>() != compact.get<std::uint64_t>()) {
    return said("numbers differ: " + full.dump());
  }
  if (full.is_number_integer() && full.get<std::int64_t>() != compact.get<std::int64_t>()) {
    return said("numbers differ: " + full.dump());
  }
  return "";
}

// Reads `text` both ways: whether the compact reader read it, and, if it
// did, where it differs from what the full reader read (empty if nowhere).
struct BothReads {
  bool fullRead = false;
  bool compactRead = false;
  std::string difference;
};
BothReads ReadBoth(const std::string& text, const vexel::JsonLimits& limits = {}) {
  BothReads both;
  OrderedJson full;
  both.fullRead = vexel::ParseJsonDocument(text, full, limits).kind == vexel::JsonFailure::Kind::kNone;
  CompactDocument document;
  both.compactRead = document.Read(text, limits) == CompactRead::kRead;
  if (both.compactRead && both.fullRead) both.difference = Difference(full, document.root());
  return both;
}

TEST(CompactJson, ReadsWhatTheFullReaderReadsAsTheSameValues) {
  const std::string texts[] = {
      "{}", "[]", "0", "-0", "-0.0", "1.5", "1e2", "1E+2", "2.5e-3", "true", "false", "null", "\"\"",
      // Whole numbers at each change of how they are held.
      "[140737488355327, 140737488355328, -140737488355328, -140737488355329]",
      "[9223372036854775807, 9223372036854775808, 18446744073709551615, 18446744073709551616]",
      "[-9223372036854775808, -9223372036854775809]",
      // Doubles a fast reading could round otherwise.
      "[0.1, 0.3, 2.2250738585072014e-308, 1.7976931348623157e308, 123456789012345678901234567890.5, 5e-324]",
      "{\"a\": {\"b\": [1, [2, [3, {}]], {\"c\": null}]}, \"d\": [], \"e\": {}}",
      " \t\r\n[ 1 ,\n 2 ]\n ",
      // Strings: escapes, a surrogate pair, UTF-8 of each length, names with escapes.
      R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\u20AC\ud83d\ude00", "\u0000x"])",
      "[\"caf\xc3\xa9\", \"\xe2\x82\xac\", \"\xf0\x9f\x98\x80\"]",
      R"({"t\u0079": "sh", "ty": 1})",  // one name twice, once spelt with an escape
      // Names met again, which are read at one look at eight bytes where they are short and plain: of each
      // length up to eight, with a quote, a backslash or more than ASCII within those bytes, and at the end.
      R"([{"":0,"a":1,"abcdefg":2,"abcdefgh":3,"a\"b":4,"x\\y":5,"café":6,"a\u0062":7},)"
      R"({"":0,"a":1,"abcdefg":2,"abcdefgh":3,"a\"b":4,"x\\y":5,"café":6,"a\u0062":7},{"ab":[]}])",
      "[{\"a\":1},{\"a\x01\":1}]",
  };
  for (const std::string& text : texts) {
    const BothReads both = ReadBoth(text);
    if (!both.fullRead) {
      EXPECT_FALSE(both.compactRead) << text;
      continue;
    }
    if (!both.compactRead) {
      // Only a member named twice (the last case, by its escape) may be left to the full reader.
      EXPECT_NE(text.find("\\u0079"), std::string::npos) << "not read: " << text;
      continue;
    }
    EXPECT_EQ(both.difference, "") << text;
  }
}

TEST(CompactJson, LeavesToTheFullReaderWhatItWouldWordOrKeepOtherwise) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"a member named twice", R"({"a": 1, "b": 2, "a": 3})"},
      {"a member named twice among many", [] {
         std::string text = "{";
         for (int i = 0; i < 40; ++i) text += "\"m" + std::to_string(i) + "\": 0, ";
         return text + "\"m17\": 1}";
       }()},
      {"a number beyond a double", "[1e999]"},
      {"a number below a double's least", "[1e-400]"},
      {"a byte order mark", "\xef\xbb\xbf{}"},
      {"a comment", "{} // done"},
      {"a low surrogate alone", R"(["\udc00"])"},
      {"a high surrogate alone", R"(["\ud83d x"])"},
      {"text that is not UTF-8", "[\"a\xff\"]"},
      {"an overlong form", "[\"\xc0\xaf\"]"},
      {"a surrogate in UTF-8", "[\"\xed\xa0\x80\"]"},
      {"a control character in a string", "[\"a\tb\"]"},
      {"a bad escape", R"(["\x41"])"},
      {"a number with a leading zero", "[01]"},
      {"a fraction without digits", "[1.]"},
      {"a plus sign", "[+1]"},
      {"a second document", "{} {}"},
      {"a trailing comma", "[1, 2,]"},
      {"an empty text", ""},
      {"a word cut short", "[tru]"},
      {"an open array", "[1, 2"},
      {"a NUL byte", std::string("[1,\0 2]", 7)},
  };
  for (const Case& c : cases) {
    CompactDocument document;
    EXPECT_EQ(document.Read(c.text), CompactRead::kNotRead) << c.name;
    EXPECT_TRUE(document.root().is_null()) << c.name;
  }
}

TEST(CompactJson, NeverReadsBeyondTheLimitsTheFullReaderKeeps) {
  struct Case {
    const char* name;
    std::string text;
    vexel::JsonLimits limits;
  } cases[] = {
      {"deeper than allowed", std::string(40, '[') + std::string(40, ']'), {64u << 20, 32, 2000000, 100}},
      {"more values than allowed", "[1,2,3,4,5,6,7,8,9,10]", {64u << 20, 32, 10, 100}},
      {"more members than allowed", R"({"a":1,"b":2,"c":3,"d":4})", {64u << 20, 32, 100, 3}},
      {"longer than allowed", "[1,2,3,4,5,6,7,8,9,10]", {10, 32, 100, 100}},
  };
  for (const Case& c : cases) {
    const BothReads both = ReadBoth(c.text, c.limits);
    EXPECT_FALSE(both.fullRead) << c.name;
    EXPECT_FALSE(both.compactRead) << c.name;
  }
  // Within them, read.
  EXPECT_TRUE(ReadBoth(std::string(20, '[') + std::string(20, ']'), {64u << 20, 32, 100, 100}).compactRead);
}

TEST(CompactJson, ReadsAsNlohmannReads) {
  CompactDocument document;
  const std::string text = R"({"ty": "gr", "it": [{"a": 1}, 2.5, "s", [7]], "w": 512, "neg": -3, "f": false})";
  ASSERT_EQ(document.Read(text), CompactRead::kRead);
  const CompactJson root = document.root();
  EXPECT_EQ(root.size(), 5u);
  EXPECT_EQ(root.find("ty")->get<std::string>(), "gr");
  EXPECT_TRUE(root.find("missing") == root.end());
  EXPECT_TRUE(root.contains("w"));
  EXPECT_EQ(root.at("w").get<int>(), 512);
  EXPECT_TRUE(root.at("w").is_number_unsigned());
  EXPECT_FALSE(root.at("neg").is_number_unsigned());
  EXPECT_EQ(root.at("neg").get<std::int64_t>(), -3);
  EXPECT_THROW(root.at("missing"), std::out_of_range);
  EXPECT_THROW(root.at("it").at(4), std::out_of_range);
  EXPECT_THROW(root.at("ty").get<double>(), std::domain_error);
  const CompactJson it = root.at("it");
  EXPECT_EQ(it[1].get<double>(), 2.5);
  EXPECT_EQ(it.back()[0].get<int>(), 7);
  EXPECT_EQ(it.front().id(), it[0].id()) << "one value found twice";
  // A value that is no container is its own one element; null has none.
  std::size_t seen = 0;
  for (const CompactJson& v : root.at("w")) seen += v.get<std::size_t>();
  EXPECT_EQ(seen, 512u);
  EXPECT_TRUE(CompactJson().begin() == CompactJson().end());
  // Members in their order, through items() as through nlohmann's.
  std::string names;
  for (const auto& member : root.items()) names += member.key() + ",";
  EXPECT_EQ(names, "ty,it,w,neg,f,");
  EXPECT_TRUE(CompactJson::object().is_object() && CompactJson::object().empty());
  EXPECT_TRUE(CompactJson::array().is_array() && CompactJson::array().empty());
}

TEST(CompactJson, TellsWhichShortStringsItHoldsAndHowManyElementsNamedArraysHave) {
  CompactDocument document;
  const std::string text =
      R"({"ty": "gr", "rp": "x", "layers": [1, 2], "a": {"layers": [3], "sr": []}, "b": [{"layers": {}}],)"
      R"( "long": "a string of more than seven bytes", "e": "t\u0079"})";
  ASSERT_EQ(document.Read(text), CompactRead::kRead);
  EXPECT_TRUE(document.MayHoldString("gr"));
  EXPECT_TRUE(document.MayHoldString("x"));
  EXPECT_TRUE(document.MayHoldString("ty")) << "a value spelt with an escape";
  EXPECT_FALSE(document.MayHoldString("rp")) << "a name only";
  EXPECT_FALSE(document.MayHoldString("sr")) << "a name only";
  EXPECT_FALSE(document.MayHoldString("g"));
  EXPECT_TRUE(document.MayHoldString("a string of more than seven bytes")) << "long strings are not kept";
  EXPECT_TRUE(document.MayHoldString("anything longer")) << "long strings are not kept";
  EXPECT_EQ(document.ArrayElementsNamed("layers"), 3u) << "an object named so counts nothing";
  EXPECT_EQ(document.ArrayElementsNamed("sr"), 0u);
  EXPECT_EQ(document.ArrayElementsNamed("nowhere"), 0u);

  // Past a few thousand different short strings, any may be held.
  std::string many = "[";
  for (int i = 0; i < 5000; ++i) many += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  ASSERT_EQ(document.Read(many + "]"), CompactRead::kRead);
  EXPECT_TRUE(document.MayHoldString("4999"));
  EXPECT_TRUE(document.MayHoldString("never"));
}

// Every JSON document the project keeps (samples, the reference corpus, the
// test and fuzz corpora), read both ways.
TEST(CompactJson, ReadsEveryKeptDocumentAsTheFullReaderDoes) {
  std::size_t read = 0, documents = 0;
  testsupport::ForEachKeptFile(
      [&](const std::filesystem::path& path, const std::string& text) {
        if (text.empty() || (text[0] != '{' && text[0] != '[')) return;
        ++documents;
        const BothReads both = ReadBoth(text);
        if (!both.fullRead) {
          EXPECT_FALSE(both.compactRead) << path;
          return;
        }
        if (both.compactRead) ++read;
        EXPECT_EQ(both.difference, "") << path;
      },
      {"bench"});
  EXPECT_GT(documents, 20u);
  EXPECT_GT(read, documents / 2) << "read " << read << " of " << documents;
}

}  // namespace
