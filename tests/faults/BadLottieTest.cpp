// Bad Lottie documents: each is refused before rlottie draws anything, with
// the loader's code (the module answers 5) and a readable message.
#include <string>

#include "e2e/ModuleFixture.h"
#include "support/LottieMovies.h"

namespace {

using namespace e2e;
using testsupport::MovingSquareLottie;

// Builds faulty Lottie documents as strings and checks what the module and the checker say of
// them. The table test writes each text to a temporary movie, opens it through a host file and
// then reads the control journal, the last error and the player count, which hold the loader's
// code, the wording and what was left behind. The second test hands a movie straight to the
// checker and looks at its findings. The journal is shared by all cases, so it has to be cleared
// before each open.
class BadLottie : public Module {};

// A document whose header members are `header` and whose layers are `layers`.
std::string Document(const std::string& header, const std::string& layers = "[]") {
  // `header` goes in as bare members, without braces or a trailing comma, and must not be empty
  // because a comma follows it. `layers` may be any JSON text: "{}" gives
  // `..."h":48,"layers":{}}`, which is how a case gets a wrong type there.
  return "{" + header + R"(,"layers":)" + layers + "}";
}
// These values pass every header check, so a case built on them fails for what it adds. Cases
// about the header itself spell out their own.
const std::string kHeader = R"("v":"5.7.4","fr":25,"ip":0,"op":50,"w":64,"h":48)";

// `copies` of `unit` joined by commas.
std::string Repeat(const std::string& unit, std::size_t copies) {
  std::string all;
  // One byte more per copy leaves room for the commas: 20000 copies of a 16-character layer
  // reserve 340000 bytes and fill 339999.
  all.reserve(copies * (unit.size() + 1));
  // The comma precedes each copy but the first, so none trails and the list stays valid JSON. Zero
  // copies give an empty string.
  for (std::size_t i = 0; i < copies; ++i) all += (i ? "," : "") + unit;
  return all;
}

// A shape layer holding one item, e.g. a repeater or a star.
std::string LayerWith(const std::string& item) {
  // The nesting fixes the item's place at /layers/0/shapes/0/it/0, which the expected messages
  // quote. Changing the wrapper means changing those paths too.
  return R"([{"ty":4,"ind":1,"ip":0,"op":50,"st":0,"ks":{},"shapes":[{"ty":"gr","it":[)" + item + "]}]}]";
}

TEST_F(BadLottie, EveryBadDocumentIsRefusedWithItsCode) {
  const std::string good = MovingSquareLottie();
  struct Case {
    const char* name;
    // A std::string and not a C string, since one case carries a NUL inside its text and the bytes
    // after it must reach the file.
    std::string text;
    std::int32_t code;    // the engine's load error
    // Where this is just "Lottie: ", the case leaves the rest of the wording open but still rules
    // out "not JSON".
    const char* message;  // what the message starts with after the path
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), 12, "not JSON"},
      {"truncated after the header", "{" + kHeader + R"(,"layers":[)", 12, "not JSON"},
      {"trailing garbage after a NUL", good + std::string("\0{\"v\":1}", 8), 12, "not JSON"},
      {"version a number", Document(R"("v":5,"fr":25,"ip":0,"op":50,"w":64,"h":48)"), 12, "Lottie: \"v\" must be a version string"},
      {"width a string", Document(R"("v":"5","fr":25,"ip":0,"op":50,"w":"64","h":48)"), 12, "Lottie: \"w\" must be an integer"},
      {"fractional height", Document(R"("v":"5","fr":25,"ip":0,"op":50,"w":64,"h":48.5)"), 12, "Lottie: \"h\" must be an integer"},
      {"rate a string", Document(R"("v":"5","fr":"25","ip":0,"op":50,"w":64,"h":48)"), 12, "Lottie: \"fr\" must be a number"},
      {"layers an object", Document(kHeader, "{}"), 12, "Lottie: \"layers\" must be an array"},
      {"no op", Document(R"("v":"5","fr":25,"ip":0,"w":64,"h":48)"), 12, "Lottie: a Lottie document needs \"op\""},
      {"ip equal to op", Document(R"("v":"5","fr":25,"ip":50,"op":50,"w":64,"h":48)"), 14, "Lottie: \"ip\" must come before \"op\""},
      {"ip after op", Document(R"("v":"5","fr":25,"ip":60,"op":10,"w":64,"h":48)"), 14, "Lottie: \"ip\" must come before \"op\""},
      {"less than a frame", Document(R"("v":"5","fr":25,"ip":0.2,"op":0.7,"w":64,"h":48)"), 14, "Lottie: \"op\" - \"ip\" makes 0 frames, outside 1 to 10000000"},
      {"zero width", Document(R"("v":"5","fr":25,"ip":0,"op":50,"w":0,"h":48)"), 14, "Lottie: \"w\" is 0, outside 1 to 16384"},
      {"negative height", Document(R"("v":"5","fr":25,"ip":0,"op":50,"w":64,"h":-48)"), 14, "Lottie: \"h\" is -48, outside 1 to 16384"},
      {"huge width", Document(R"("v":"5","fr":25,"ip":0,"op":50,"w":100000,"h":48)"), 14, "Lottie: \"w\" is 100000, outside 1 to 16384"},
      {"stage area over the limit", Document(R"("v":"5","fr":25,"ip":0,"op":50,"w":8192,"h":8193)"), 14, "Lottie: the stage of 8192 x 8193 pixels is larger than the limit of 67108864 pixels (8192 x 8192)"},
      {"zero rate", Document(R"("v":"5","fr":0,"ip":0,"op":50,"w":64,"h":48)"), 14, "Lottie: \"fr\" must lie between 0.01 and 1000"},
      {"huge rate", Document(R"("v":"5","fr":1e6,"ip":0,"op":50,"w":64,"h":48)"), 14, "Lottie: \"fr\" must lie between 0.01 and 1000"},
      // The parser itself refuses numbers beyond a double's range.
      {"infinite rate", Document(R"("v":"5","fr":1e999,"ip":0,"op":50,"w":64,"h":48)"), 12, "not JSON"},
      {"infinite op", Document(R"("v":"5","fr":25,"ip":0,"op":-1e999,"w":64,"h":48)"), 12, "not JSON"},
      {"huge frame count", Document(R"("v":"5","fr":25,"ip":0,"op":2e7,"w":64,"h":48)"), 14, "Lottie: \"ip\" and \"op\" must lie within +-10000000"},
      {"infinite position", Document(kHeader, LayerWith(R"({"ty":"rc","s":{"a":0,"k":[10,10]},"p":{"a":0,"k":[1e999,0]}})")), 12, "not JSON"},
      {"huge position", Document(kHeader, LayerWith(R"({"ty":"rc","s":{"a":0,"k":[10,10]},"p":{"a":0,"k":[3e38,0]}})")), 14, "Lottie: a number is beyond +-1e7 (at /layers/0/shapes/0/it/0/p/k/0)"},
      {"deep nesting", Document(kHeader, "[" + std::string(100, '[') + std::string(100, ']') + "]"), 12, "Lottie: "},
      {"deep nesting of objects", Document(kHeader, "[" + [] {
         std::string nested;
         // The 80 openings are matched by 80 closing braces below, so the text is well-formed and
         // only its depth can be at fault: 82 levels, counting the root object and the layers
         // array.
         for (int i = 0; i < 80; ++i) nested += R"({"a":)";
         return nested + "1" + std::string(80, '}');
       }() + "]"), 12, "Lottie: "},
      {"a repeater of a million copies", Document(kHeader, LayerWith(R"({"ty":"rp","c":{"a":0,"k":1000000}})")), 14, "Lottie: a repeater makes more than 1000 copies (at /layers/0/shapes/0/it/0)"},
      {"repeaters nested past the total", Document(kHeader, LayerWith(R"({"ty":"gr","it":[{"ty":"gr","it":[{"ty":"rp","c":{"a":0,"k":900}}]},{"ty":"rp","c":{"a":0,"k":900}}]})")), 14, "Lottie: nested repeaters make more than 100000 copies (at /layers/0/shapes/0/it/0/it/0)"},
      {"a keyframed repeater of a million copies", Document(kHeader, LayerWith(R"({"ty":"rp","c":{"a":1,"k":[{"t":0,"s":[3]},{"t":40,"s":[1e6]}]}})")), 14, "Lottie: a repeater makes more than 1000 copies (at /layers/0/shapes/0/it/0)"},
      {"a star of a million points", Document(kHeader, LayerWith(R"({"ty":"sr","pt":{"a":0,"k":1000000}})")), 14, "Lottie: a star has more than 1000 points (at /layers/0/shapes/0/it/0)"},
      {"20000 layers", Document(kHeader, "[" + Repeat(R"({"ty":3,"ks":{}})", 20000) + "]"), 14, "Lottie: more than 10000 layers"},
      {"an object of 200 members", Document(kHeader + "," + [] {
         std::string members;
         // The index makes the names m0 to m199 distinct, so the object really has 200 members.
         // The inner parentheses make a std::string first; two C strings cannot be added.
         for (int i = 0; i < 200; ++i) members += (i ? "," : "") + ("\"m" + std::to_string(i) + "\":0");
         return "\"meta\":{" + members + "}";
       }()), 14, "Lottie: "},
      {"an image from an outside file", "{" + kHeader + R"(,"assets":[{"id":"i","w":8,"h":8,"u":"/etc/","p":"passwd","e":0}],"layers":[]})", 11, "Lottie: an image asset: cannot read \"/etc/passwd\": the path is absolute"},
      {"text that is not UTF-8", Document(kHeader + ",\"nm\":\"\xff\xfe\""), 12, "not JSON"},
      {"layers rlottie cannot read", Document(kHeader, R"([{"ty":"x"}])"), 12, "Lottie: "},
      // Whatever the resource model makes of it, rlottie's refusal is the one given.
      {"a group whose items are a number", Document(kHeader, LayerWith(R"({"ty":"gr","it":5})")), 12,
       "Lottie: rlottie cannot play this animation"},
  };
  for (const auto& c : cases) {
    TempMovie movie(c.text, "bad_lottie");
    host::HostFile file(*host, movie.Path(), 1);
    // Without this, loads journalled for earlier cases would be counted below.
    vexel::control::ClearJournal();
    EXPECT_EQ(file.Open(), 5) << c.name;
    EXPECT_EQ(file.Instance(), nullptr) << c.name;
    const auto loads = vexel::control::Calls("VPW_LoadMovie");
    // Fatal, because loads[0] is read next; a failure here also ends the loop, leaving later cases
    // untried.
    ASSERT_EQ(loads.size(), 1u) << c.name;
    EXPECT_EQ(loads[0].result, c.code) << c.name << ": " << vexel::control::LastError();
    const std::string error = vexel::control::LastError();
    // A search rather than a comparison, so text may stand before the path and after the expected
    // words.
    EXPECT_NE(error.find(movie.Path() + ": " + c.message), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(vexel::control::Calls("VPW_DrawScreen").empty()) << c.name;
    // `file` is still in scope, so the failed open itself must have let the player go, not the
    // host file's destructor.
    EXPECT_EQ(vexel::control::LivePlayers(), 0) << c.name;
  }
  std::printf("bad input: %zu bad Lottie documents tried\n", sizeof cases / sizeof cases[0]);
}

TEST_F(BadLottie, TheCheckerReportsWhatIsWrongAndWhere) {
  // Only the second coordinate is out of range: -3e8 is beyond 1e7 in magnitude, so the place ends
  // in /k/1.
  TempMovie movie(Document(kHeader, LayerWith(R"({"ty":"rc","s":{"a":0,"k":[10,10]},"p":{"a":0,"k":[0,-3e8]}})")));
  const auto found = vexel::control::CheckMovie(movie.Path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].code, 14);
  EXPECT_NE(found[0].message.find("beyond +-1e7"), std::string::npos) << found[0].message;
  // The place is said once, as the finding's part.
  EXPECT_EQ(found[0].where, "/layers/0/shapes/0/it/0/p/k/1");
  // The load error, by contrast, carries the place in its text as "(at ...)".
  EXPECT_EQ(found[0].message.find("/layers/"), std::string::npos) << found[0].message;
  TempMovie good(MovingSquareLottie());
  // Empty means no finding of any severity, which shows the checker does not complain about a
  // sound document.
  EXPECT_TRUE(vexel::control::CheckMovie(good.Path()).empty());
}

}  // namespace
