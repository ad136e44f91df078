// The checker on Lottie documents: a warning, naming the layer, for each
// feature rlottie does not draw, and a note for each change the engine's
// pass made; nothing for a document that plays as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LottieMovies.h"
#include "support/TempMovie.h"
#include "vexelplayer/VexelPlayerControl.h"

namespace {

using testsupport::TempMovie;
using vexel::control::CheckMovie;
using vexel::control::Diagnostic;

// An identity transform: full opacity, scale 100 percent, no rotation or offset. It is a bare "ks"
// member without outer braces, so that it can be spliced into a layer object, and it holds no
// expression or slot that would add a finding of its own.
const std::string kTransform =
    R"("ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]}})";
// Layer puts the shapes it is given into one group, so where this rectangle comes first its path
// ends in /shapes/0/it/0.
const std::string kRect = R"({"ty":"rc","d":1,"s":{"a":0,"k":[10,10]},"p":{"a":0,"k":[5,10]},"r":{"a":0,"k":0}})";
// An opaque red in components of 0 to 1. Behind kRect it is item 1 of the group, so whatever a
// case appends to the pair starts at /it/2.
const std::string kFill = R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"r":1})";
// Layer adds this at the end of the group, where it cannot shift the item numbers that the
// expected paths name.
const std::string kGroupTransform =
    R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}})";

// A layer named `name` of type `ty` with `extra` members before its transform.
std::string Layer(const std::string& name, int ty, const std::string& extra = "", const std::string& shapes = "") {
  // The pieces are joined as text, so `extra` must end with a comma of its own, while `shapes`
  // must not, as one is added before the group transform. With empty `shapes` the layer has no
  // "shapes" member at all. Every layer gets "ind":1, yet findings tell index 0 from index 1: the
  // index they print is the position in the array, not this member.
  return R"({"ddd":0,"ind":1,"ty":)" + std::to_string(ty) + R"(,"nm":")" + name +
         R"(","sr":1,"ip":0,"op":10,"st":0,)" + extra + kTransform +
         (shapes.empty() ? "" : R"(,"shapes":[{"ty":"gr","it":[)" + shapes + "," + kGroupTransform + "]}]") + "}";
}

// `header` holds the document's leading members without outer braces or a final comma. The default
// one has a version and whole numbers, so it causes no note; a test of the notes passes its own,
// for instance without "v". `assets` is a complete JSON array.
std::string Document(const std::string& layers, const std::string& header = R"("v":"5.7.4","ip":0,"op":10,"w":40,"h":30)",
                     const std::string& assets = "[]") {
  return "{" + header + R"(,"fr":10,"nm":"checked","assets":)" + assets + R"(,"layers":[)" + layers + "]}";
}

// "warning: where: message" for each finding.
std::vector<std::string> Findings(const std::string& text) {
  // CheckMovie takes a path, not text, so the document goes through a temporary movie that stays
  // in scope while the checker runs.
  TempMovie movie(text, "checked", ".json");
  std::vector<std::string> lines;
  // The order of the findings is kept, so the comparisons in the tests check the order as well as
  // the wording.
  for (const Diagnostic& d : CheckMovie(movie.Path())) {
    // Any severity that is neither error nor warning is printed as a note.
    const char* severity = d.severity == Diagnostic::Severity::kError     ? "error"
                           : d.severity == Diagnostic::Severity::kWarning ? "warning"
                                                                          : "note";
    // A finding without a place leaves `where` empty, which shows as two colons in a row:
    // "warning: : 50 more warnings".
    lines.push_back(std::string(severity) + ": " + d.where + ": " + d.message);
  }
  return lines;
}

// Each case is a whole document compared with its whole list of findings, so one finding too many,
// missing or out of turn fails it. Warnings carry the layer in `where` and the path at the end of
// the message, unlike notes, whose `where` is the path itself.
TEST(LottieCheck, WarnsOfEachFeatureRlottieDoesNotDraw) {
  const std::string square = kRect + "," + kFill;
  // The precomposition case fixes the order across the document: findings inside "assets" come
  // before those of the top-level layers. Repeats of an expression within one layer become one
  // warning with a count and the first path, here 2 places led by /layers/0/ks/p.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> said;
  } cases[] = {
      {"a text layer", Document(Layer("shapes", 4, "", square) + "," + Layer("Title", 5, R"("t":{"d":{"k":[]}},)")),
       {R"(warning: layer "Title", index 1: a text layer is not drawn (at /layers/1))"}},
      {"expressions, counted in their layer",
       Document(R"j({"ty":4,"nm":"moved","ip":0,"op":10,"st":0,"ks":{"p":{"a":0,"k":[0,0],"x":"wiggle(2,5)"},
                  "r":{"a":0,"k":0,"x":"time*36"}},"shapes":[]})j"),
       {R"(warning: layer "moved", index 0: an expression is not run: the property keeps its value in the document (2 places, the first at /layers/0/ks/p))"}},
      {"a blend mode of a layer and of a fill",
       Document(Layer("multiplied", 4, R"("bm":1,)",
                      kRect + R"(,{"ty":"fl","bm":10,"c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"r":1})")),
       {R"(warning: layer "multiplied", index 0: blend mode 1 (multiply) is not applied: drawn as normal (at /layers/0/bm))",
        R"(warning: layer "multiplied", index 0: blend mode 10 (difference) is not applied: drawn as normal (at /layers/0/shapes/0/it/1/bm))"}},
      {"effects, those switched off not counted",
       Document(Layer("glowing", 4, R"("ef":[{"ty":5,"nm":"Glow","en":1},{"ty":29,"nm":"Blur","en":0},{"ty":25,"nm":"Drop Shadow"}],)", square)),
       {R"(warning: layer "glowing", index 0: effects are not applied: "Glow", "Drop Shadow" (at /layers/0/ef))"}},
      {"a slot", Document(Layer("slotted", 4, "", kRect + R"(,{"ty":"fl","c":{"a":0,"k":[1,0,0,1],"sid":"colour"},"o":{"a":0,"k":100},"r":1})")),
       {R"(warning: layer "slotted", index 0: a slot ("sid") is not filled: the property keeps its value in the document (at /layers/0/shapes/0/it/1/c))"}},
      {"a 3-D layer", Document(R"({"ddd":1,"ty":3,"nm":"deep","ip":0,"op":10,"st":0,"ks":{}})"),
       {R"(warning: layer "deep", index 0: a 3-D layer is drawn flat: no perspective and no depth order (at /layers/0))"}},
      {"merge paths and other modifiers", Document(Layer("merged", 4, "", square + R"(,{"ty":"mm","mm":1},{"ty":"rd","r":{"a":0,"k":4}},{"ty":"zz"},{"ty":"xx"})")),
       {R"(warning: layer "merged", index 0: merge paths are not applied: the paths are drawn unmerged (at /layers/0/shapes/0/it/2))",
        R"(warning: layer "merged", index 0: rounded corners are not applied (at /layers/0/shapes/0/it/3))",
        R"(warning: layer "merged", index 0: zig-zag is not applied (at /layers/0/shapes/0/it/4))",
        R"(warning: layer "merged", index 0: a shape item of this type is not drawn (at /layers/0/shapes/0/it/5))"}},
      {"a camera, layer styles, masks rlottie ignores",
       Document(R"({"ty":13,"nm":"camera","ip":0,"op":10,"st":0,"ks":{}},)" +
                Layer("styled", 4, R"("sy":[{"ty":1,"nm":"Drop Shadow"}],"hasMask":true,"masksProperties":[
                          {"mode":"l","pt":{"a":0,"k":{"i":[[0,0]],"o":[[0,0]],"v":[[0,0]],"c":true}},"o":{"a":0,"k":100}},
                          {"mode":"a","x":{"a":0,"k":4},"pt":{"a":0,"k":{"i":[[0,0]],"o":[[0,0]],"v":[[0,0]],"c":true}},"o":{"a":0,"k":100}}],)",
                      square)),
       {R"(warning: layer "camera", index 0: a camera layer is not used: no perspective (at /layers/0))",
        R"(warning: layer "styled", index 1: layer styles are not applied (at /layers/1/sy))",
        R"(warning: layer "styled", index 1: mask mode "l" is not applied: the mask is ignored (at /layers/1/masksProperties/0/mode))",
        R"(warning: layer "styled", index 1: mask expansion is not applied (at /layers/1/masksProperties/1/x))"}},
      {"a layer of a precomposition, and one without a name",
       Document(R"({"ty":0,"nm":"use","refId":"comp","w":40,"h":30,"ip":0,"op":10,"st":0,"ks":{}},{"ty":5,"ip":0,"op":10,"st":0,"ks":{}})",
                R"("v":"5.7.4","ip":0,"op":10,"w":40,"h":30)", "[{\"id\":\"comp\",\"layers\":[" + Layer("inner", 5) + "]}]"),
       {R"(warning: precomposition "comp", layer "inner", index 0: a text layer is not drawn (at /assets/0/layers/0))",
        R"(warning: layer index 1: a text layer is not drawn (at /layers/1))"}},
      {"hidden layers and items, normal blending, switched-off effects: nothing",
       Document(Layer("hidden text", 5, R"("hd":true,)") + "," +
                Layer("plain", 4, R"("bm":0,"ef":[{"nm":"Off","en":0}],)", square + R"(,{"ty":"mm","hd":true})")),
       {}},
  };
  // EXPECT lets the remaining cases run after a failure, and the streamed name tells which one
  // failed.
  for (const Case& c : cases) EXPECT_EQ(Findings(c.text), c.said) << c.name;

  // Each of 150 text layers earns one warning. The list stops at 100 and one closing line counts
  // the other 50, which makes 101 lines.
  std::string many;
  for (int i = 0; i < 150; ++i) many += (i ? "," : "") + Layer("t" + std::to_string(i), 5);
  const auto capped = Findings(Document(many));
  // This must be an ASSERT: calling back() on an empty list would be undefined.
  ASSERT_EQ(capped.size(), 101u);
  EXPECT_EQ(capped.back(), "warning: : 50 more warnings");
}

// Each kind of layer, shape item and blend mode rlottie does not draw, by
// the name the format gives it; what it does draw, said nothing of.
TEST(LottieCheck, NamesEachKindItDoesNotDraw) {
  // The rectangle and the fill are items 0 and 1, so the items under test that follow them are
  // numbered from 2.
  const std::string square = kRect + "," + kFill;
  // Each case is one layer called "l", alone in its document, so the loop can add the shared
  // beginning of the message and `said` keeps the rest. An empty `said` demands a document without
  // any finding, notes included.
  struct Case {
    const char* name;
    std::string layer;
    std::vector<std::string> said;  // after "warning: layer "l", index 0: "
  } cases[] = {
      {"an audio layer", Layer("l", 6), {"an audio layer is not played (at /layers/0)"}},
      {"a text layer's own data, never read, with an expression in it",
       Layer("l", 5, R"j("t":{"d":{"k":[{"s":{"t":"hi"},"t":0}]},"a":[{"s":{"p":{"a":0,"k":[0,0],"x":"wiggle(1,1)"}}}]},)j"),
       {"a text layer is not drawn (at /layers/0)"}},
      {"an adjustment layer", Layer("l", 12), {"an adjustment layer's effects are not applied (at /layers/0)"}},
      {"a light layer", Layer("l", 14), {"a light layer is not used (at /layers/0)"}},
      {"a data layer", Layer("l", 15), {"a layer of this type is not drawn (at /layers/0)"}},
      {"a null layer", Layer("l", 3), {}},
      {"offset path, pucker and bloat, twist",
       Layer("l", 4, "", square + R"(,{"ty":"op"},{"ty":"pb"},{"ty":"tw"})"),
       {"an offset path is not applied (at /layers/0/shapes/0/it/2)",
        "pucker and bloat is not applied (at /layers/0/shapes/0/it/3)",
        "twist is not applied (at /layers/0/shapes/0/it/4)"}},
      {"every item rlottie draws",
       Layer("l", 4, "",
             square + R"(,{"ty":"el","s":{"a":0,"k":[4,4]},"p":{"a":0,"k":[5,5]}},{"ty":"st","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":1}},)"
                      R"({"ty":"tm","s":{"a":0,"k":0},"e":{"a":0,"k":100},"o":{"a":0,"k":0}},{"ty":"gr","it":[]})"),
       {}},
      {"effects beyond three, one unnamed",
       Layer("l", 4, R"("ef":[{"nm":"A"},{"en":1},{"nm":"C","en":0},{"nm":"D"},{"nm":"E"}],)", square),
       {R"(effects are not applied: "A", unnamed, "D", ... (at /layers/0/ef))"}},
      {"mask modes rlottie applies, and no expansion",
       Layer("l", 4, R"("hasMask":true,"masksProperties":[)"
                     R"({"mode":"s","x":{"a":0,"k":0},"pt":{"a":0,"k":{"i":[[0,0]],"o":[[0,0]],"v":[[0,0]],"c":true}},"o":{"a":0,"k":100}},)"
                     R"({"mode":"i","pt":{"a":0,"k":{"i":[[0,0]],"o":[[0,0]],"v":[[0,0]],"c":true}},"o":{"a":0,"k":100}},)"
                     R"({"mode":"f","pt":{"a":0,"k":{"i":[[0,0]],"o":[[0,0]],"v":[[0,0]],"c":true}},"o":{"a":0,"k":100}},)"
                     R"({"mode":"n","pt":{"a":0,"k":{"i":[[0,0]],"o":[[0,0]],"v":[[0,0]],"c":true}},"o":{"a":0,"k":100}}],)",
             square),
       {}},
      {"an expansion keyframed",
       Layer("l", 4, R"("hasMask":true,"masksProperties":[{"mode":"a","x":{"a":1,"k":[{"t":0,"s":[0]},{"t":5,"s":[0]}]},)"
                     R"("pt":{"a":0,"k":{"i":[[0,0]],"o":[[0,0]],"v":[[0,0]],"c":true}},"o":{"a":0,"k":100}}],)",
             square),
       {"mask expansion is not applied (at /layers/0/masksProperties/0/x)"}},
      {"a blend mode past the last", Layer("l", 4, R"("bm":18,)", square),
       {"blend mode 18 (unknown) is not applied: drawn as normal (at /layers/0/bm)"}},
      {"a blend mode below the first", Layer("l", 4, R"("bm":-1,)", square),
       {"blend mode -1 (unknown) is not applied: drawn as normal (at /layers/0/bm)"}},
      // A flag that is no whole number is no flag: the effect stays on.
      {"an effect switched on by a fraction", Layer("l", 4, R"("ef":[{"nm":"Half","en":0.5}],)", square),
       {R"(effects are not applied: "Half" (at /layers/0/ef))"}},
  };
  // The prefix is added per expected line, so a case that expects nothing still compares with an
  // empty list.
  for (const Case& c : cases) {
    std::vector<std::string> said;
    for (const std::string& s : c.said) said.push_back("warning: layer \"l\", index 0: " + s);
    EXPECT_EQ(Findings(Document(c.layer)), said) << c.name;
  }

  // Every blend mode by its name, one layer each.
  const char* const names[] = {"multiply",   "screen",    "overlay",   "darken",     "lighten", "color dodge",
                               "color burn", "hard light", "soft light", "difference", "exclusion", "hue",
                               "saturation", "color",     "luminosity", "add",        "hard mix"};
  // All the modes go into one document, so mode and index differ by one: mode 3 is layer "b3" at
  // index 2, is named by names[2], "overlay", and is reported at /layers/2/bm.
  std::string layers;
  std::vector<std::string> said;
  // The bounds are the whole range of named modes and must match the 17 entries of `names`. Mode 0
  // is normal blending and gives no warning, and the cases above cover -1 and 18 as unknown.
  for (int mode = 1; mode <= 17; ++mode) {
    layers += (mode > 1 ? "," : "") + Layer("b" + std::to_string(mode), 4, R"("bm":)" + std::to_string(mode) + ",", square);
    said.push_back("warning: layer \"b" + std::to_string(mode) + "\", index " + std::to_string(mode - 1) + ": blend mode " +
                   std::to_string(mode) + " (" + names[mode - 1] + ") is not applied: drawn as normal (at /layers/" +
                   std::to_string(mode - 1) + "/bm)");
  }
  // Seventeen warnings stay below the cap of 100, so no closing count is added.
  EXPECT_EQ(Findings(Document(layers)), said);
}

// The place of a note is a path in JSON Pointer form, in which "~" in a key is written ~0 and "/"
// is written ~1: the key "a/b~" appears as /meta/a~1b~0.
TEST(LottieCheck, NotesEachChangeOfThePassWithItsPlace) {
  const std::string square = Layer("square", 4, "", kRect + "," + kFill);
  // The notes do not follow the order of the document: /w is expected before /op, although "op" is
  // written first. The missing version is read as 5.0.0, later than both 4.1.9 and 4.4.18, so
  // neither change for old exports joins the list.
  EXPECT_EQ(Findings(Document(square, R"("ip":0,"op":9.999986,"w":40.0,"h":30)")),
            (std::vector<std::string>{
                R"(note: /v: no exporter version: read as "5.0.0", a current export, as rlottie needs one)",
                "note: /w: 40.0 is read as 40: rlottie reads an integer here",
                "note: /op: 9.999986 counts as frame 10: float noise of a whole frame",
            }));
  // With version 4.1.0 both rules for old exports apply. The colour is divided by 255, so 255
  // becomes 1.0 and 0 stays 0.0. The path is item 2, after the rectangle and the fill, and its
  // "closed" flag is carried into the "c" of its vertex data.
  const std::string old = Layer("old", 4, "", kRect + R"(,{"ty":"fl","c":{"a":0,"k":[255,0,0,255]},"o":{"a":0,"k":100},"r":1},
      {"ty":"sh","closed":true,"ks":{"a":0,"k":{"i":[[0,0],[0,0]],"o":[[0,0],[0,0]],"v":[[0,0],[9,9]]}}})");
  EXPECT_EQ(Findings(Document(old, R"("v":"4.1.0","ip":0,"op":10,"w":40,"h":30)")),
            (std::vector<std::string>{
                "note: /layers/0/shapes/0/it/1/c/k: colour [255,0,0,255] of an export before 4.1.9 is read from 0-255 "
                "as 0-1: [1.0,0.0,0.0,1.0]",
                "note: /layers/0/shapes/0/it/2/ks/k/c: set to true from the path's \"closed\", where exports before "
                "4.4.18 keep it",
            }));
  // Members named twice: placed inside arrays and under keys that need escaping.
  EXPECT_EQ(Findings(Document(square + R"(,{"ty":3,"nm":"a","nm":"b","ip":0,"op":10,"st":0,"ks":{}})",
                              R"("v":"5.7.4","ip":0,"op":10,"w":40,"h":30,"meta":{"a/b~":1,"a/b~":2})")),
            (std::vector<std::string>{
                "note: /meta/a~1b~0: a member named twice in one object: the last value counts, the first is dropped",
                "note: /layers/1/nm: a member named twice in one object: the last value counts, the first is dropped",
            }));
  // Each of these 150 objects names "m" twice and so earns one note, enough to pass the cap of
  // 100.
  std::string twice;
  for (int i = 0; i < 150; ++i) twice += std::string(i ? "," : "") + R"({"m":0,"m":1})";
  // The array sits under "meta", so each note's place contains the position of its object.
  const auto capped = Findings(Document(square, R"("v":"5.7.4","ip":0,"op":10,"w":40,"h":30,"meta":[)" + twice + "]"));
  // Checked with ASSERT because the next lines index element 99 and the last one.
  ASSERT_EQ(capped.size(), 101u);
  // Element 99 is the hundredth note and names the object at position 99, so the cap keeps the
  // first hundred in order.
  EXPECT_EQ(capped[99], "note: /meta/99/m: a member named twice in one object: the last value counts, the first is dropped");
  // The notes close with a wording of their own, "more changes", where warnings say "more
  // warnings".
  EXPECT_EQ(capped.back(), "note: : 50 more changes");
}

// Empty means no notes either, so these documents must need no change from the engine's pass as
// well as use no undrawn feature.
TEST(LottieCheck, SaysNothingOfDocumentsThatPlayAsWritten) {
  for (const char* sample : {"/bounce.json", "/nested.json"}) {
    EXPECT_TRUE(CheckMovie(std::string(VXM_SAMPLES) + sample).empty()) << sample;
  }
  // A generated document is held to the same rule as the sample files.
  TempMovie square(testsupport::MovingSquareLottie(40, 30, 10, 5, 11, true));
  EXPECT_TRUE(CheckMovie(square.Path()).empty());
}

}  // namespace
