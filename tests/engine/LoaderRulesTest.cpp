// The loader's rules, one table case each, and the checker's diagnosis.
#include <chrono>
#include <future>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "EngineHarness.h"
#include "support/HostileMovies.h"
#include "support/LottieMovies.h"
#include "support/TempMovie.h"

namespace {

using engine_test::Engine;
using testsupport::MovieHeader;
using testsupport::TempMovie;
using vexel::control::CheckMovie;
using vexel::control::Diagnostic;

// A 100 x 60 movie of one shape.
std::string WithShape(const std::string& shape) { return MovieHeader(100, 60) + R"("shapes":[)" + shape + "]}"; }
// The extra text follows a comma, so it must not be empty, and it has to bring the keyframes,
// which this helper does not write.
std::string Rect(const std::string& extra) {
  return WithShape(R"({"type":"rect","width":10,"height":10,"fill":"#ff0000",)" + extra + "}");
}
// One keyframe at frame 0 with the given members added. These follow a comma too, so an empty text
// would not be valid JSON.
std::string Keyed(const std::string& keyframe) { return Rect(R"("keyframes":[{"frame":0,)" + keyframe + "}]"); }
std::string Ellipse(const std::string& radii) {
  return WithShape(R"({"type":"ellipse",)" + radii + R"(,"fill":"#ff0000","keyframes":[{"frame":0}]})");
}
// The movie object is itself one level, so Nested(32) writes 31 arrays inside it. The depth must
// be at least 1: with 0 the count of -1 would turn into a huge unsigned size.
std::string Nested(int depth) {
  return MovieHeader(10, 10) + R"("padding":)" + std::string(std::size_t(depth - 1), '[') +
         std::string(std::size_t(depth - 1), ']') + "}";
}

struct Rule {
  const char* name;
  std::string text;
  VPError error;      // 0: the movie loads
  const char* where;  // the place the error names, or null
};

// Each text goes through two paths that must agree: the load through a player, which gives a code
// and a message, and CheckMovie, which needs just the file and gives findings. A rule changed on
// one side alone fails here.
TEST_F(Engine, TheLoaderAppliesEachRule) {
  const std::string square = Keyed(R"("x":5)");
  // Some rows work as pairs around a limit. Stages of 4096 x 4096 and 16384 x 1024 both have
  // 16777216 pixels and load, while 16384 x 16384 keeps to the longest side and is refused for its
  // area. A radius of exactly 0 loads, but 1e-200 does not.
  const Rule rules[] = {
      {"a plain movie", square, 0, nullptr},
      {"upper-case hex colours", Rect(R"("stroke":{"color":"#FFA0C0"},"keyframes":[{"frame":0}])"), 0, nullptr},
      {"a colour with alpha", Rect(R"("stroke":{"color":"#FF000080"},"keyframes":[{"frame":0}])"), 0, nullptr},
      {"a bad hex digit", Rect(R"("stroke":{"color":"#gg0000"},"keyframes":[{"frame":0}])"), 12, "shape 0"},
      {"commands that are not an array", WithShape(R"({"type":"path","commands":{},"fill":"#ff0000","keyframes":[{"frame":0}]})"), 12, "shape 0"},
      {"an unknown path command", WithShape(R"({"type":"path","commands":[["Q",1,2]],"fill":"#ff0000","keyframes":[{"frame":0}]})"), 12, "shape 0"},
      {"a path command with the wrong count", WithShape(R"({"type":"path","commands":[["L",1]],"fill":"#ff0000","keyframes":[{"frame":0}]})"), 12, "shape 0"},
      {"a negative stroke width", Rect(R"("stroke":{"color":"#000000","width":-1},"keyframes":[{"frame":0}])"), 14, "shape 0"},
      {"a stroke too wide", Rect(R"("stroke":{"color":"#000000","width":20000},"keyframes":[{"frame":0}])"), 14, "shape 0"},
      {"fillAlpha above 1", Rect(R"("fillAlpha":1.5,"keyframes":[{"frame":0}])"), 14, "shape 0"},
      {"a missing fill", WithShape(R"({"type":"rect","width":1,"height":1,"keyframes":[{"frame":0}]})"), 12, "shape 0"},
      {"a keyframe without a frame", Rect(R"("keyframes":[{"x":1}])"), 12, "shape 0, keyframe 0"},
      {"opacity below 0", Keyed(R"("opacity":-0.1)"), 14, "shape 0, keyframe 0"},
      {"a zero radius", Ellipse(R"("rx":0,"ry":5)"), 0, nullptr},
      {"a radius of 1e-200", Ellipse(R"("rx":1e-200,"ry":5)"), 14, "shape 0"},
      {"a radius of 1e300", Ellipse(R"("rx":5,"ry":1e300)"), 14, "shape 0"},
      {"a negative radius", Ellipse(R"("rx":-5,"ry":5)"), 14, "shape 0"},
      {"a rect width of 1e300", WithShape(R"({"type":"rect","width":1e300,"height":1,"fill":"#ff0000","keyframes":[{"frame":0}]})"), 14, "shape 0"},
      {"a path coordinate of 1e200", WithShape(R"({"type":"path","commands":[["M",0,1e200]],"fill":"#ff0000","keyframes":[{"frame":0}]})"), 14, "shape 0"},
      {"a scale of 1e-200", Keyed(R"("scale":1e-200)"), 14, "shape 0, keyframe 0"},
      {"a scale of 1e200", Keyed(R"("scale":1e200)"), 14, "shape 0, keyframe 0"},
      {"a mirroring scale", Keyed(R"("scale":-2)"), 0, nullptr},
      {"a rotation of 1e308", Keyed(R"("rotation":1e308)"), 14, "shape 0, keyframe 0"},
      {"a position of -1.7e308", Keyed(R"("x":-1.7e308)"), 14, "shape 0, keyframe 0"},
      {"the largest stage", MovieHeader(4096, 4096) + R"("shapes":[]})", 0, nullptr},
      {"a long thin stage", MovieHeader(16384, 1024) + R"("shapes":[]})", 0, nullptr},
      {"a stage of 16384 x 16384", MovieHeader(16384, 16384) + R"("shapes":[]})", 14, nullptr},
      {"a stage wider than 16384", MovieHeader(16385, 1) + R"("shapes":[]})", 14, nullptr},
      {"32 levels of nesting", Nested(32), 0, nullptr},
      {"33 levels of nesting", Nested(33), 12, nullptr},
      {"NUL bytes and garbage after the movie", square + std::string(4, '\0') + "garbage", 12, nullptr},
      {"a second document after the movie", square + " {}", 12, nullptr},
      {"white space after the movie", square + " \n\t ", 0, nullptr},
      {"more JSON values than the limit", MovieHeader(10, 10) + R"("padding":[)" + testsupport::Repeated("0", 2000000) + "]}", 14, nullptr},
      {"a frame too costly to draw", testsupport::StageRectsMovie(300, 4096), 14, nullptr},
      {"random lines too costly to fill", testsupport::RandomLinesMovie(20000, 4096), 14, nullptr},
  };
  // A single player takes all the rows, so each load, after a success or a refusal alike, must
  // start afresh.
  ASSERT_EQ(VPW_NewWithCallbacks(&player, testsupport::EngineCallbacks()), 0);
  for (const Rule& rule : rules) {
    TempMovie movie(rule.text, "rule");
    EXPECT_EQ(VPW_LoadMovie(&player, 0, movie.Path().c_str(), true), rule.error) << rule.name;
    // A movie that loads may still earn warnings, as "padding" does in the 32-level row, so its
    // findings are not compared here.
    if (rule.error == 0) continue;
    EXPECT_NE(vexel::control::LastError().find(movie.Path()), std::string::npos) << rule.name;
    const std::vector<Diagnostic> found = CheckMovie(movie.Path());
    ASSERT_FALSE(found.empty()) << rule.name;
    // The error must be the first finding, with the same code the load answered.
    EXPECT_EQ(found[0].severity, Diagnostic::Severity::kError) << rule.name;
    EXPECT_EQ(found[0].code, rule.error) << rule.name;
    // A null place stands for a fault of the whole movie, which the checker reports with an empty
    // text.
    EXPECT_EQ(found[0].where, rule.where ? rule.where : "") << rule.name << ": " << found[0].message;
  }
}

TEST(MovieCheck, PlacesJsonErrorsByLineAndColumn) {
  // On the third line the two spaces, the name, the colon and the number take up 14 columns with
  // the blank after them, which puts the x at 15.
  TempMovie movie("{\"format\": \"vxm\",\n  \"version\": 1,\n  \"width\": 10 x\n}");
  const std::vector<Diagnostic> found = CheckMovie(movie.Path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].code, 12);
  EXPECT_EQ(found[0].line, 3);
  EXPECT_EQ(found[0].column, 15);
  EXPECT_NE(found[0].message.find("not JSON"), std::string::npos);

  // The NUL is added as a counted string, since a literal would lose it. The movie is a single
  // line, so the column sought is its length plus one.
  TempMovie nul(Keyed(R"("x":5)") + std::string(1, '\0'));
  const std::vector<Diagnostic> atNul = CheckMovie(nul.Path());
  ASSERT_EQ(atNul.size(), 1u);
  EXPECT_EQ(atNul[0].line, 1);
  EXPECT_EQ(atNul[0].column, std::int64_t(Keyed(R"("x":5)").size()) + 1);
}

TEST(MovieCheck, NamesTheShapeAtFaultAndWarnsOfIgnoredMembers) {
  // The first shape is complete and the second lacks its fill. Shapes count from 0, so the fault
  // is in shape 1.
  TempMovie missing(MovieHeader(10, 10) + R"("shapes":[{"type":"rect","width":1,"height":1,"fill":"#000000",
      "keyframes":[{"frame":0}]},{"type":"ellipse","rx":1,"ry":1,"keyframes":[{"frame":0}]}]})");
  std::vector<Diagnostic> found = CheckMovie(missing.Path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].where, "shape 1");
  EXPECT_EQ(found[0].message, "missing \"fill\"");

  // One ignored member at each level: the movie, the shape, its stroke and its keyframe. "rx" is a
  // real member, but of an ellipse, so a rect ignores it and no similar name is suggested.
  TempMovie typos(MovieHeader(10, 10) + R"("title":"x","shapes":[{"type":"rect","width":1,"height":1,
      "fill":"#000000","fillAlpah":0.5,"rx":3,"stroke":{"color":"#000000","widht":2},
      "keyframes":[{"frame":0,"scal":2}]}]})");
  found = CheckMovie(typos.Path());
  std::vector<std::string> warnings;
  for (const Diagnostic& d : found) {
    EXPECT_EQ(d.severity, Diagnostic::Severity::kWarning) << d.message;
    // A warning has code 0 because it does not keep the movie from loading.
    EXPECT_EQ(d.code, 0);
    warnings.push_back(d.where + ": " + d.message);
  }
  // The order of the findings is part of the check. The first text starts with a colon because the
  // place of a finding about the movie itself is empty.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          ": \"title\" is not a member of a movie; it is ignored",
                          "shape 0: \"fillAlpah\" is not a member of a rect; it is ignored (did you mean \"fillAlpha\"?)",
                          "shape 0: \"rx\" is not a member of a rect; it is ignored",
                          "shape 0, stroke: \"widht\" is not a member of a stroke; it is ignored (did you mean \"width\"?)",
                          "shape 0, keyframe 0: \"scal\" is not a member of a keyframe; it is ignored (did you mean "
                          "\"scale\"?)",
                      }));

  TempMovie clean(Keyed(R"("x":5)"));
  EXPECT_TRUE(CheckMovie(clean.Path()).empty());
}

// The suggestion for a mistyped member name: one edit away from a name of
// up to four letters, two from a longer one; a swap of neighbours is one edit,
// and a difference of case alone is always suggested.
TEST(MovieCheck, SuggestsTheMemberAMistypedNameIsCloseTo) {
  struct Typo {
    const char* typed;   // a keyframe member
    const char* meant;   // the suggestion, or "" for none
  };
  const Typo keyframe[] = {
      {"scele", "scale"},         // one letter wrong
      {"opacty", "opacity"},      // one missing
      {"rotattion", "rotation"},  // one extra
      {"fraem", "frame"},         // two swapped
      {"sacel", "scale"},         // two swaps: two edits
      {"scxxe", "scale"},         // two letters wrong in five
      {"sxxxe", ""},              // three: too far
      {"opcty", "opacity"},       // two missing
      {"Opacity", "opacity"},     // case
      {"X", "x"},                 // case, even of one letter
      {"xx", "x"},                // one extra after one letter
      {"z", ""},                  // one letter wrong of one: too far
      {"acitz", ""},              // two missing at the start and one wrong: too far
  };
  for (const Typo& t : keyframe) {
    TempMovie movie(Keyed("\"" + std::string(t.typed) + "\":1"));
    const std::vector<Diagnostic> found = CheckMovie(movie.Path());
    // The number 1 is an acceptable value here, so the odd name is the sole finding, and it is a
    // warning.
    ASSERT_EQ(found.size(), 1u) << t.typed;
    std::string expected = "\"" + std::string(t.typed) + "\" is not a member of a keyframe; it is ignored";
    // An empty suggestion means that the sentence ends after "ignored".
    if (*t.meant) expected += " (did you mean \"" + std::string(t.meant) + "\"?)";
    EXPECT_EQ(found[0].message, expected) << t.typed;
  }

  // A required member of four letters: one edit away, swaps included (a
  // letter wrong beside a letter moved is two).
  const Typo required[] = {
      {"tpye", "type"}, {"Type", "type"}, {"typ", "type"}, {"typee", "type"},
      {"tyqe", "type"}, {"tpey", ""},     {"tpxe", ""},    {"yt", ""},
  };
  // Here the misspelt member is a required one, so the finding is an error about the missing name.
  // The misspelling appears inside that message and gets no warning of its own, hence exactly one
  // finding.
  for (const Typo& t : required) {
    TempMovie movie(WithShape("{\"" + std::string(t.typed) +
                              R"(":"rect","width":1,"height":1,"fill":"#000000","keyframes":[{"frame":0}]})"));
    const std::vector<Diagnostic> found = CheckMovie(movie.Path());
    ASSERT_EQ(found.size(), 1u) << t.typed;
    EXPECT_EQ(found[0].where, "shape 0");
    std::string expected = "missing \"type\"";
    if (*t.meant) expected += " (did you mean \"type\" where it says \"" + std::string(t.typed) + "\"?)";
    EXPECT_EQ(found[0].message, expected) << t.typed;
  }
  TempMovie fill(WithShape(R"({"type":"rect","width":1,"height":1,"ifll":"#000000","keyframes":[{"frame":0}]})"));
  const std::vector<Diagnostic> found = CheckMovie(fill.Path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].message, "missing \"fill\" (did you mean \"fill\" where it says \"ifll\"?)");
}

// Each finding placed at the value it is about, line and column counted by
// hand: a warning at the ignored member's name, an error at the value at
// fault, a missing member at the object that lacks it.
TEST(MovieCheck, PlacesEachFindingAtTheValueItIsAbout) {
  auto movie = [](const std::string& version, const std::string& frame, const std::string& fill) {
    return "{\"format\": \"vxm\", \"version\": " + version + ", \"width\": 10, \"height\": 10,\n" +
           " \"frameRate\": 10, \"frameCount\": 1, \"titel\": \"x\",\n" +
           " \"shapes\": [{\"type\": \"rect\", \"width\": 1, \"height\": 1" + fill + ",\n" +
           "   \"keyframes\": [{\"frame\": " + frame + ", \"sacle\": 2}]}]}";
  };
  const std::string fill = ", \"fill\": \"#000000\"";
  struct Place {
    std::int64_t line, column;
    std::string said;
  };
  // Flattens each finding to its place and one text of code, place name and message. With an empty
  // place name the text reads "0 : ...", with the blank kept.
  auto places = [](const std::string& text) {
    TempMovie file(text);
    std::vector<Place> found;
    for (const Diagnostic& d : CheckMovie(file.Path()))
      found.push_back({d.line, d.column, std::to_string(d.code) + " " + d.where + ": " + d.message});
    return found;
  };
  auto expect = [](const std::vector<Place>& found, const std::vector<Place>& wanted, const char* name) {
    // Leaves this lambda when the counts differ, which keeps the loop from reading past the
    // shorter list; the calls after it still run.
    ASSERT_EQ(found.size(), wanted.size()) << name;
    for (std::size_t k = 0; k < found.size(); ++k) {
      EXPECT_EQ(found[k].said, wanted[k].said) << name;
      EXPECT_EQ(found[k].line, wanted[k].line) << name << ": " << found[k].said;
      EXPECT_EQ(found[k].column, wanted[k].column) << name << ": " << found[k].said;
    }
  };
  expect(places(movie("1", "0", fill)),
         {{2, 36, "0 : \"titel\" is not a member of a movie; it is ignored"},
          {4, 31, "0 shape 0, keyframe 0: \"sacle\" is not a member of a keyframe; it is ignored (did you mean "
                  "\"scale\"?)"}},
         "warnings");
  // The text still holds both misspelt names, yet one finding is expected: once there is an error,
  // the warnings are not reported with it. The column is that of the name "frame", not of the -1.
  expect(places(movie("1", "-1", fill)),
         {{4, 19, "14 shape 0, keyframe 0: keyframe frame is -1, outside 0 to 10000000"}}, "a frame out of range");
  expect(places(movie("1", "0", "")), {{3, 13, "12 shape 0: missing \"fill\""}}, "a missing fill");
  expect(places(movie("2", "0", fill)), {{1, 19, "13 : unknown format version 2 (this engine reads version 1)"}},
         "an unknown version");
  expect(places("\n  [1]"), {{2, 3, "12 : the movie must be a JSON object"}}, "not an object");
  expect(places("{\"a\": 1,\n}"), {{2, 1, "12 : not JSON: \"}\" where a member name in quotes was expected"}},
         "a comma before the end");
}

TEST(MovieCheck, ParsingTimeGrowsLinearlyWithTheObjectCount) {
  // A quadratic parse takes about a hundred times longer for ten times the
  // objects; the bound leaves room for a noisy machine.
  auto seconds = [](long count) {
    // Written once per count and outside the timed part, so producing the file does not weigh on
    // the measurement.
    TempMovie movie(testsupport::EmptyObjectsMovie(count), "objects");
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      const auto start = std::chrono::steady_clock::now();
      EXPECT_TRUE(CheckMovie(movie.Path()).size() == 1u);  // the padding's warning
      // The fastest of three runs counts, since other work on the machine can make a run slower
      // but hardly faster.
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
  };
  const double small = seconds(20000), large = seconds(200000);
  // Ten times the objects should give a ratio near 10, and a quadratic parse one near 100; 40 lies
  // between the two.
  EXPECT_LT(large / small, 40) << small << " s, then " << large << " s";
}

#if !defined(_WIN32)
TEST_F(Engine, AFifoIsRefusedWithoutBlocking) {
  // The process id keeps test processes running side by side from sharing a name. A leftover of
  // the same name is removed first, because mkfifo fails if the path exists.
  const std::string path = testing::TempDir() + "vxm_fifo_" + std::to_string(::getpid()) + ".vxm";
  ::unlink(path.c_str());
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  ASSERT_EQ(VPW_NewWithCallbacks(&player, testsupport::EngineCallbacks()), 0);
  // Loads on this thread, the engine's; a watchdog frees a blocked open by
  // opening the other end, so a regression fails instead of hanging.
  std::promise<void> done;
  // Takes the future by move, as it cannot be copied, and the path by reference, which stays valid
  // because the thread is joined before the test ends.
  std::thread watchdog([&path, finished = done.get_future()]() mutable {
    if (finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
    ADD_FAILURE() << "the load blocked on the FIFO";
    // Opening a FIFO for reading waits until some process opens it for writing, so this releases a
    // load that is stuck there.
    const int writer = ::open(path.c_str(), O_WRONLY);
    if (writer >= 0) ::close(writer);
  });
  const VPError loaded = VPW_LoadMovie(&player, 0, path.c_str(), true);
  // Must come before the join: otherwise the watchdog would wait its full ten seconds and report a
  // block that never happened.
  done.set_value();
  watchdog.join();
  ::unlink(path.c_str());
  // Checked after the join and the removal, so a wrong answer leaves neither a running thread nor
  // the FIFO behind. 11 is also the answer for a directory.
  EXPECT_EQ(loaded, 11);
  EXPECT_NE(vexel::control::LastError().find("not a regular file"), std::string::npos);
}
#endif

}  // namespace

// The dialect comes from the document's top level alone, and its limits and
// messages with it: a VXM movie may hold members named "layers" anywhere but
// there, and objects wider than a Lottie document may hold.
TEST(MovieCheck, JudgesTheDialectByTheTopLevelAlone) {
  // An object with 201 members, "layers" and m0 to m199, which is more than a Lottie document may
  // have in one object.
  std::string wide = R"({"layers":[])";
  for (int i = 0; i < 200; ++i) wide += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
  wide += "}";
  const std::string lottie = testsupport::MovingSquareLottie();
  // With both names at the top level, "format" decides for VXM. In the row nested too deep, the
  // movie and "extra" add two levels to the 40 arrays. The Lottie row with odd strings drops the
  // opening brace with substr(1), so that the members written before it join the same top-level
  // object.
  struct Case {
    const char* name;
    std::string text;
    const char* dialect;  // of a movie that loads, or empty
    const char* refusal;  // a part of the error, or empty
  } cases[] = {
      {"a VXM movie with a nested \"layers\" in an object wider than Lottie allows",
       MovieHeader(10, 10) + R"("extra":)" + wide + "}", "VXM", ""},
      {"a VXM movie with a \"layers\" member beside \"format\"", MovieHeader(10, 10) + R"("layers":[]})", "VXM", ""},
      {"a VXM movie nested deeper than VXM allows under \"layers\"",
       MovieHeader(10, 10) + R"("extra":{"layers":)" + std::string(40, '[') + std::string(40, ']') + "}}", "",
       "nests deeper than 32 levels"},
      {"a Lottie document whose text names \"format\" inside a string and a layer",
       R"({"nm":"a \"} {\"format\":1","meta":{"format":"x"},)" + lottie.substr(1), "Lottie", ""},
      {"a Lottie document cut short is not JSON where it ends", lottie.substr(0, lottie.size() / 2), "",
       "not JSON: the end of the text"},
      {"a Lottie document after a byte order mark", "\xEF\xBB\xBF" + lottie, "Lottie", ""},
  };
  for (const Case& c : cases) {
    TempMovie movie(c.text, "dialect");
    const std::vector<Diagnostic> found = CheckMovie(movie.Path());
    // Warnings do not count as a refusal: the VXM rows that load carry members the format does not
    // know.
    const bool refused = !found.empty() && found[0].severity == Diagnostic::Severity::kError;
    EXPECT_EQ(refused, *c.refusal != '\0') << c.name << ": " << (found.empty() ? "" : found[0].message);
    if (refused) {
      EXPECT_NE(found[0].message.find(c.refusal), std::string::npos) << c.name << ": " << found[0].message;
    } else {
      // The dialect is asked for just when the movie was accepted; a refused row is judged by its
      // message.
      EXPECT_EQ(vexel::control::IdentifyMovie(movie.Path()).dialect, c.dialect) << c.name;
    }
  }
}
