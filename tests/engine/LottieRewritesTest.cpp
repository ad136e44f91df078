// The engine's pass over a Lottie document, read straight from the document
// it hands rlottie: the values each rewrite leaves, worked out by hand from
// the format (colours in 0-1, closed flags on the path), and the JSON
// pointers of the notes it makes, nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Json.h"
#include "LottieNormalise.h"

namespace {

using json = vexel::OrderedJson;

// A document of version `v` whose one shape layer holds `items`.
std::string Document(const std::string& v, const std::string& items, const std::string& header = R"("ip":0,"op":10)") {
  // The items land in the group's "it" array, so item n of a row is found at
  // /layers/0/shapes/0/it/n. The header is spliced in ahead of the fixed members: a row that puts
  // "w":40.0 there makes a document that states "w" twice, first as a float and then as 40.
  return R"({"v":")" + v + R"(",)" + header + R"(,"fr":10,"w":40,"h":30,"layers":[{"ty":4,"ind":1,"ip":0,"op":10,"st":0,"ks":{},)"
         R"("shapes":[{"ty":"gr","it":[)" + items + "]}]}]}";
}

// One row: the document, what must stand in it after the pass, and the notes the pass must make.
// An empty list of notes is a check too: the pass must then report nothing.
struct Rewrite {
  const char* name;
  std::string text;
  // The value is JSON text, and its spelling counts: "3" asks for an integer, "2147483648.0" for a
  // number still held as a float.
  std::vector<std::pair<const char*, std::string>> values;  // a JSON pointer, the value there after the pass
  std::vector<std::string> notes;                           // the pointers of the notes, in order
};

TEST(LottieRewrites, LeaveTheValuesTheFormatMeans) {
  const std::string path = R"({"i":[[0,0],[0,0]],"o":[[0,0],[0,0]],"v":[[0,0],[9,9]]})";
  const std::string closedPath = R"({"i":[[0,0],[0,0]],"o":[[0,0],[0,0]],"v":[[0,0],[9,9]],"c":true})";
  const std::string it = "/layers/0/shapes/0/it";
  // The numbers by hand: 51/255 is 0.2 and 102/255 is 0.4; 2147483648 is one past the largest
  // 32-bit int, so it stays a float; 9.9995 lies 0.0005 from 10 and is rounded, while 0.002 lies
  // too far from 0. A keyframed colour gives one note at its "k", a keyframed path one for each
  // flag changed, so the end value that was closed already has none.
  const std::vector<Rewrite> rewrites = {
      {"a fill and a stroke of 4.1.8 in 0-255, a fifth number left, a gradient's colours left",
       Document("4.1.8", R"({"ty":"fl","c":{"a":0,"k":[255,51,0,255,7]}},{"ty":"st","c":{"a":0,"k":[0,255,102]}},)"
                         R"({"ty":"gf","g":{"p":1,"k":{"a":0,"k":[0,255,0,0]}}})"),
       {{"/layers/0/shapes/0/it/0/c/k", "[1,0.2,0,1,7]"}, {"/layers/0/shapes/0/it/1/c/k", "[0,1,0.4]"},
        {"/layers/0/shapes/0/it/2/g/k/k", "[0,255,0,0]"}},
       {it + "/0/c/k", it + "/1/c/k"}},
      {"a keyframed fill of 4.1.8: start and end values",
       Document("4.1.8", R"({"ty":"fl","c":{"a":1,"k":[{"t":0,"s":[255,0,51,255],"e":[0,255,0,255]},{"t":10,"s":[0,0,255,255]}]}})"),
       {{"/layers/0/shapes/0/it/0/c/k/0/s", "[1,0,0.2,1]"}, {"/layers/0/shapes/0/it/0/c/k/0/e", "[0,1,0,1]"},
        {"/layers/0/shapes/0/it/0/c/k/1/s", "[0,0,1,1]"}},
       {it + "/0/c/k"}},
      {"a fill of 4.1.9 stays in 0-1", Document("4.1.9", R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]}})"),
       {{"/layers/0/shapes/0/it/0/c/k", "[1,0,0,1]"}}, {}},
      {"a keyframed path of 4.4.17 closed: start and end values; one closed already and one open are left",
       Document("4.4.17", R"({"ty":"sh","closed":true,"ks":{"a":1,"k":[{"t":0,"s":[)" + path + "],\"e\":[" + closedPath +
                              R"(]},{"t":10,"s":[)" + path + R"(]}]}},{"ty":"sh","closed":false,"ks":{"a":0,"k":)" + path + "}}"),
       {{"/layers/0/shapes/0/it/0/ks/k/0/s/0/c", "true"}, {"/layers/0/shapes/0/it/0/ks/k/0/e/0/c", "true"},
        {"/layers/0/shapes/0/it/0/ks/k/1/s/0/c", "true"}},
       {it + "/0/ks/k/0/s/0/c", it + "/0/ks/k/1/s/0/c"}},
      {"a path of 4.4.17 opened by \"closed\": false", Document("4.4.17", R"({"ty":"sh","closed":false,"ks":{"a":0,"k":)" + closedPath + "}}"),
       {{"/layers/0/shapes/0/it/0/ks/k/c", "false"}}, {it + "/0/ks/k/c"}},
      {"a path of 4.4.18 keeps its own flag", Document("4.4.18", R"({"ty":"sh","closed":true,"ks":{"a":0,"k":)" + path + "}}"),
       {{"/layers/0/shapes/0/it/0/ks/k", path}}, {}},
      {"integers written as floats, one too large for rlottie's int left",
       Document("5.7.4", R"({"ty":"rc","d":3.0},{"ty":"st","lc":2.0,"lj":2147483648.0},{"ty":"sr","sy":-2147483647.0})",
                R"("ip":0,"op":10,"w":40.0)"),
       {{"/layers/0/shapes/0/it/0/d", "3"}, {"/layers/0/shapes/0/it/1/lc", "2"},
        {"/layers/0/shapes/0/it/1/lj", "2147483648.0"}, {"/layers/0/shapes/0/it/2/sy", "-2147483647"}},
       {"/w", it + "/0/d", it + "/1/lc", it + "/2/sy"}},
      {"op within 1/1000 of a frame, ip beyond", Document("5.7.4", "", R"("ip":0.002,"op":9.9995)"),
       {{"/ip", "0.002"}, {"/op", "10"}}, {"/op"}},
  };
  for (const Rewrite& r : rewrites) {
    SCOPED_TRACE(r.name);
    json root;
    // Filled by the parse and handed on to the pass, because a member stated twice can no longer
    // be seen in the parsed tree.
    vexel::DuplicateMembers duplicates;
    ASSERT_EQ(int(vexel::ParseJsonDocument(r.text, root, {}, &duplicates).kind), int(vexel::JsonFailure::Kind::kNone)) << r.text;
    std::vector<vexel::LoadWarning> notes;
    vexel::NormaliseLottie(root, duplicates, notes);
    for (const auto& [pointer, value] : r.values) {
      json want;
      ASSERT_EQ(int(vexel::ParseJsonDocument(value, want).kind), int(vexel::JsonFailure::Kind::kNone)) << value;
      // The root is not const, so a pointer to a member that is absent yields null instead of
      // failing; the comparison below then reports it.
      const json& got = root[json::json_pointer(pointer)];
      // Arrays of numbers are compared with a tolerance, since a division by 255 need not give the
      // very double that the decimal text parses to. Everything else, such as a flag, a lone
      // number or a whole path, must match exactly.
      if (want.is_array() && want.size() > 0 && want[0].is_number()) {
        // The sizes must agree before the loop indexes both arrays; this also catches a fifth
        // colour number that was dropped.
        ASSERT_TRUE(got.is_array() && got.size() == want.size()) << pointer << ": " << got.dump();
        for (std::size_t i = 0; i < want.size(); ++i) {
          EXPECT_NEAR(got[i].get<double>(), want[i].get<double>(), 1e-12) << pointer << "/" << i;
        }
      } else {
        EXPECT_EQ(got.dump(), want.dump()) << pointer;
        EXPECT_EQ(got.is_number_integer(), want.is_number_integer()) << pointer;
      }
    }
    std::vector<std::string> where;
    for (const vexel::LoadWarning& n : notes) where.push_back(n.where);
    // The whole list is compared, so a missing note, an extra one or a change of order fails the
    // row.
    EXPECT_EQ(where, r.notes);
  }
}

}  // namespace
