// The engine's pass over a Lottie document: each document below is refused,
// counted or drawn otherwise by rlottie on its own, and drawn as exported by
// the engine, which says what it changed. Documents the pass leaves alone
// draw the same either way.
#include <rlottie.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "support/TempMovie.h"

namespace {

using engine_test::Engine;
using engine_test::Picture;
using testsupport::TempMovie;
using vexel::control::Diagnostic;

// Pixels are 32-bit with alpha in the top byte, then red, green and blue. kClear is a pixel where
// nothing was drawn.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kClear = 0;
constexpr std::uint32_t kOrange = 0xFFFF8000, kAzure = 0xFF0080FF;  // 128 of 255 in one channel

// An identity transform, written as a member without commas around it. Cases() later searches a
// layer for the text of its "p" member, so that text has to stay as it is here.
const std::string kTransform =
    R"("ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]}})";
// The same identity for a group's item list, where ShapeLayer() puts it last.
const std::string kGroupTransform =
    R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}})";
// A 10 x 10 square over (0, 5)-(10, 15), and the stage's outline (5, 5)-(35, 25).
const std::string kSquare = R"({"ty":"rc","d":1,"s":{"a":0,"k":[10,10]},"p":{"a":0,"k":[5,10]},"r":{"a":0,"k":0}})";
// The outline is 30 x 20 about (20, 15). It gets stroked rather than filled, so the cases that use
// it look for colour at x = 5, on its left side.
const std::string kOutline = R"({"ty":"rc","d":1,"s":{"a":0,"k":[30,20]},"p":{"a":0,"k":[20,15]},"r":{"a":0,"k":0}})";
const std::string kRedFill = R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"r":1})";
// The outline as a path of four corners, without its closed flag.
const std::string kOutlinePath = R"({"i":[[0,0],[0,0],[0,0],[0,0]],"o":[[0,0],[0,0],[0,0],[0,0]],"v":[[5,5],[35,5],[35,25],[5,25]]})";

// The colour is passed as JSON text so that a case can write it in 0-1 or in 0-255. The line is 4
// wide and centred on its path: along x = 5 it covers x = 3 to 7, which holds the point (5, 15)
// that the stroke cases read.
std::string Stroke(const std::string& colour) {
  return R"({"ty":"st","c":{"a":0,"k":)" + colour + R"(},"o":{"a":0,"k":100},"w":{"a":0,"k":4},"lc":2,"lj":2})";
}

// A shape layer of one group holding `items`, with `extra` members.
std::string ShapeLayer(const std::string& items, const std::string& extra = "") {
  // `extra` goes straight between two members, so when it is not empty it has to end in a comma.
  // kTransform comes before "shapes", which makes the layer's own position the first one in the
  // text, ahead of the group's.
  return R"({"ddd":0,"ind":1,"ty":4,"nm":"shapes","sr":1,"ip":0,"op":10,"st":0,)" + extra + kTransform +
         R"(,"shapes":[{"ty":"gr","it":[)" + items + "," + kGroupTransform + "]}]}";
}

// A 40 x 30 document at 10 frames a second, frames 0 to 9 unless `header` says otherwise.
std::string Document(const std::string& layers, const std::string& header = R"("v":"5.7.4","ip":0,"op":10)",
                     const std::string& assets = "[]") {
  // `header` replaces the default members as a whole, so a case drops "v" by leaving it out. It
  // opens the object and a comma follows it, so it must not be empty or end in a comma.
  return "{" + header + R"(,"fr":10,"w":40,"h":30,"nm":"case","assets":)" + assets + R"(,"layers":[)" + layers + "]}";
}

// Every member rlottie reads as an integer, once each, as @NAME@; the
// document draws the red square over a green ground.
const char kEveryInteger[] = R"({"v":"5.7.4","fr":10,"ip":0,"op":10,"w":@W@,"h":@H@,"nm":"every integer",
 "assets":[{"id":"square","w":@AW@,"h":@AH@,"layers":[
  {"ddd":0,"ind":1,"ty":4,"nm":"red","sr":1,"ip":0,"op":10,"st":0,"ao":@AO@,"tt":@TT@,
   "ks":{"o":{"a":1,"k":[{"t":0,"s":[100],"h":@HOLD@},{"t":5,"s":[100],"h":1}]},"r":{"a":0,"k":0},
         "p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]}},
   "shapes":[
    {"ty":"gr","it":[
     {"ty":"rc","d":@RCD@,"s":{"a":0,"k":[10,10]},"p":{"a":0,"k":[5,10]},"r":{"a":0,"k":0}},
     {"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"r":@FLR@},
     {"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]},
    {"ty":"gr","it":[
     {"ty":"el","d":@ELD@,"s":{"a":0,"k":[4,4]},"p":{"a":0,"k":[30,5]}},
     {"ty":"sh","d":@SHD@,"ks":{"a":0,"k":{"i":[[0,0],[0,0]],"o":[[0,0],[0,0]],"v":[[20,20],[30,20]],"c":false}}},
     {"ty":"sr","sy":@SRSY@,"d":@SRD@,"p":{"a":0,"k":[30,20]},"pt":{"a":0,"k":5},"ir":{"a":0,"k":2},"is":{"a":0,"k":0},
      "or":{"a":0,"k":4},"os":{"a":0,"k":0},"r":{"a":0,"k":0}},
     {"ty":"tm","s":{"a":0,"k":0},"e":{"a":0,"k":100},"o":{"a":0,"k":0},"m":@TMM@},
     {"ty":"st","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"w":{"a":0,"k":1},"lc":@STLC@,"lj":@STLJ@,"ml":4},
     {"ty":"gf","o":{"a":0,"k":100},"r":@GFR@,"t":@GFT@,"s":{"a":0,"k":[0,0]},"e":{"a":0,"k":[10,0]},
      "g":{"p":@GFP@,"k":{"a":0,"k":[0,1,1,1,1,0,0,0]}}},
     {"ty":"gs","o":{"a":0,"k":100},"w":{"a":0,"k":1},"lc":@GSLC@,"lj":@GSLJ@,"ml":4,"t":@GST@,"s":{"a":0,"k":[0,0]},
      "e":{"a":0,"k":[10,0]},"g":{"p":@GSP@,"k":{"a":0,"k":[0,1,1,1,1,0,0,0]}}},
     {"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":0}}]}]}]}],
 "layers":[
  {"ddd":0,"ind":1,"ty":3,"nm":"parent","sr":1,"ip":0,"op":10,"st":0,
   "ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]}}},
  {"ddd":@DDD@,"ind":@IND@,"ty":@TY@,"nm":"precomposition","parent":@PARENT@,"refId":"square","sr":1,"ip":0,"op":10,
   "st":0,"bm":@BM@,"w":@PW@,"h":@PH@,
   "ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]}}},
  {"ddd":0,"ind":3,"ty":1,"nm":"ground","sc":"#00ff00","sw":@SW@,"sh":@SH@,"sr":1,"ip":0,"op":10,"st":0,
   "ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]}}}]})";

// One integer member of kEveryInteger: its placeholder without the @ signs, the value to write,
// and the JSON pointer at which the checker has to report it once it is written with ".0".
struct Integer {
  const char* token;
  int value;
  const char* pointer;
};
// The array indices in these pointers count layers, shapes and items in the order kEveryInteger
// lists them. Adding or moving one there means changing the pointers here too.
const Integer kIntegers[] = {
    {"W", 40, "/w"}, {"H", 30, "/h"}, {"AW", 40, "/assets/0/w"}, {"AH", 30, "/assets/0/h"},
    {"AO", 0, "/assets/0/layers/0/ao"}, {"TT", 0, "/assets/0/layers/0/tt"},
    {"HOLD", 1, "/assets/0/layers/0/ks/o/k/0/h"}, {"RCD", 1, "/assets/0/layers/0/shapes/0/it/0/d"},
    {"FLR", 1, "/assets/0/layers/0/shapes/0/it/1/r"}, {"ELD", 1, "/assets/0/layers/0/shapes/1/it/0/d"},
    {"SHD", 1, "/assets/0/layers/0/shapes/1/it/1/d"}, {"SRSY", 1, "/assets/0/layers/0/shapes/1/it/2/sy"},
    {"SRD", 1, "/assets/0/layers/0/shapes/1/it/2/d"}, {"TMM", 1, "/assets/0/layers/0/shapes/1/it/3/m"},
    {"STLC", 2, "/assets/0/layers/0/shapes/1/it/4/lc"}, {"STLJ", 2, "/assets/0/layers/0/shapes/1/it/4/lj"},
    {"GFR", 1, "/assets/0/layers/0/shapes/1/it/5/r"}, {"GFT", 1, "/assets/0/layers/0/shapes/1/it/5/t"},
    {"GFP", 2, "/assets/0/layers/0/shapes/1/it/5/g/p"}, {"GSLC", 2, "/assets/0/layers/0/shapes/1/it/6/lc"},
    {"GSLJ", 2, "/assets/0/layers/0/shapes/1/it/6/lj"}, {"GST", 1, "/assets/0/layers/0/shapes/1/it/6/t"},
    {"GSP", 2, "/assets/0/layers/0/shapes/1/it/6/g/p"}, {"DDD", 0, "/layers/1/ddd"}, {"IND", 2, "/layers/1/ind"},
    {"TY", 0, "/layers/1/ty"}, {"PARENT", 1, "/layers/1/parent"}, {"BM", 0, "/layers/1/bm"},
    {"PW", 40, "/layers/1/w"}, {"PH", 30, "/layers/1/h"}, {"SW", 40, "/layers/2/sw"}, {"SH", 30, "/layers/2/sh"},
};

// kEveryInteger with every integer written as one, but `floated` as N.0.
std::string EveryInteger(const char* floated) {
  // An empty `floated` matches no token and leaves plain integers throughout. With "W", the width
  // becomes 40.0 and the height stays 30.
  std::string text = kEveryInteger;
  for (const Integer& i : kIntegers) {
    const std::string token = std::string("@") + i.token + "@";
    const std::string value = std::to_string(i.value) + (std::string(i.token) == floated ? ".0" : "");
    // Searching from the start again after a replacement ends because the values hold no @. The @
    // on both sides keeps "H" from matching inside "AH" or "SH".
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token)) text.replace(at, token.size(), value);
  }
  return text;
}

// What rlottie makes of a document on its own.
struct Alone {
  // The defaults stand for a refused document: not loaded, no frames, a clear pixel.
  bool loaded = false;
  std::size_t frames = 0;
  std::uint32_t pixel = 0;  // at the case's place and frame
};

// Caching is off, so each document is parsed afresh although the calls share one key; a cached
// animation could otherwise stand in for a later case's.
Alone RlottieAlone(const std::string& text, int frame, int x, int y) {
  const auto animation = rlottie::Animation::loadFromData(text, "", "", false);
  if (!animation) return {};
  std::size_t w = 0, h = 0;
  // The surface takes the document's own size, so nothing is scaled and (x, y) are stage
  // coordinates. The point must lie on the stage: in a 40-wide document (15, 10) is pixel 10 * 40
  // + 15 = 415.
  animation->size(w, h);
  std::vector<std::uint32_t> pixels(w * h);
  // The surface draws into `pixels` without owning it, and takes its row length in bytes: 4 for
  // each pixel.
  rlottie::Surface surface(pixels.data(), w, h, w * 4);
  animation->renderSync(std::size_t(frame), surface, false);
  return {true, animation->totalFrame(), pixels[std::size_t(y) * w + std::size_t(x)]};
}

// How rlottie on its own goes wrong with a case.
enum class Fault { kNone, kRefused, kFrames, kPixel };

// The cases are filled in by position, so the order of these fields matters. The defaults suit the
// red square, whose centre is (5, 10).
struct Case {
  std::string name;
  std::string text;
  // The first difference found when rlottie loads the text by itself, in the order refused, frame
  // count, pixel.
  Fault fault;
  const char* note;  // the JSON pointer of a change the checker names, or null: no change at all
  int frames = 10;   // what the exporter showed: the frame count, and the colour at (x, y) on `frame`
  int frame = 0, x = 5, y = 10;
  std::uint32_t colour = kRed;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // The control for the loop below: with plain integers rlottie loads the document and draws it
  // right, so a refusal there comes from the one ".0". The group with the gradients, star and trim
  // has opacity 0 and leaves the tested pixel alone.
  cases.push_back({"every integer written as one", EveryInteger(""), Fault::kNone, nullptr});
  for (const Integer& i : kIntegers) {
    cases.push_back({std::string("\"") + i.token + "\" written as " + std::to_string(i.value) + ".0",
                     EveryInteger(i.token), Fault::kRefused, i.pointer});
  }
  // The plain red square, used again by the cases that vary only the header or the asset around
  // it.
  const std::string red = ShapeLayer(kSquare + "," + kRedFill);
  // The layer refers to the asset by the string "1" while the asset's id is the number 1.0. The
  // red pixel shows that the two still meet after the rewrite.
  cases.push_back({"a number as an asset's id, written as 1.0",
                   Document(R"({"ddd":0,"ind":1,"ty":0,"nm":"p","refId":"1","w":40,"h":30,"sr":1,"ip":0,"op":10,"st":0,)" +
                                kTransform + "}",
                            R"("v":"5.7.4","ip":0,"op":10)", R"([{"id":1.0,"layers":[)" + red + "]}]"),
                   Fault::kRefused, "/assets/0/id"});
  // The pointer names a member the document does not have: the change reported is the one that
  // puts a version in.
  cases.push_back({"no version", Document(red, R"("ip":0,"op":10)"), Fault::kRefused, "/v"});
  cases.push_back({"an empty version", Document(red, R"("v":"","ip":0,"op":10)"), Fault::kRefused, "/v"});
  // 9.999986 counts as 10, giving frames 0 to 9. The last of them is drawn, to show that it can be
  // reached and still holds the square.
  cases.push_back({"op short of a whole frame by float noise", Document(red, R"("v":"5.7.4","ip":0,"op":9.999986)"),
                   Fault::kFrames, "/op", 10, 9});
  // 0.9996 counts as 1, so 10 - 1 = 9 frames remain and frame 8 is the last.
  cases.push_back({"ip short of a whole frame by float noise", Document(red, R"("v":"5.7.4","ip":0.9996,"op":10)"),
                   Fault::kFrames, "/ip", 9, 8});
  cases.push_back({"a fractional op beyond float noise keeps its whole frames",
                   Document(red, R"("v":"5.7.4","ip":0,"op":9.5)"), Fault::kNone, nullptr, 9, 8});
  // Orange: rlottie holds every channel of 1 or more at 1, a yellow.
  const std::string oldRed = R"({"ty":"fl","c":{"a":0,"k":[255,128,0,255]},"o":{"a":0,"k":100},"r":1})";
  // Divided by 255, [255,128,0] is full red, 128 of 255 green and no blue: kOrange. Version 4.1.8
  // lies just below the limit, and the 4.1.9 case further down holds the other side of it.
  cases.push_back({"a fill of an export before 4.1.9 in 0-255", Document(ShapeLayer(kSquare + "," + oldRed), R"("v":"4.1.8","ip":0,"op":10)"),
                   Fault::kPixel, "/layers/0/shapes/0/it/1/c/k", 10, 0, 5, 10, kOrange});
  const std::string keyframedOldRed =
      R"({"ty":"fl","c":{"a":1,"k":[{"t":0,"s":[255,128,0,255],"e":[255,128,0,255],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":10}]},"o":{"a":0,"k":100},"r":1})";
  // Start and end colours are equal, so frame 5, halfway, is orange whatever the easing. The note
  // names the keyframe array as a whole, not a single keyframe.
  cases.push_back({"a keyframed fill of an export before 4.1.9 in 0-255",
                   Document(ShapeLayer(kSquare + "," + keyframedOldRed), R"("v":"4.0.0","ip":0,"op":10)"), Fault::kPixel,
                   "/layers/0/shapes/0/it/1/c/k", 10, 5, 5, 10, kOrange});
  cases.push_back({"a stroke of an export before 4.1.9 in 0-255",
                   Document(ShapeLayer(kOutline + "," + Stroke("[0,128,255,255]")), R"("v":"4.1.8","ip":0,"op":10)"),
                   Fault::kPixel, "/layers/0/shapes/0/it/1/c/k", 10, 0, 5, 15, kAzure});
  cases.push_back({"a fill of a 4.1.9 export stays 0-1", Document(red, R"("v":"4.1.9","ip":0,"op":10)"), Fault::kNone, nullptr});
  // The path's closing side runs down x = 5.
  const std::string closedPath = R"({"ty":"sh","d":1,"closed":true,"ks":{"a":0,"k":)" + kOutlinePath + "}}";
  // Left open, the path ends at (5, 25) and has no line back to (5, 5), so (5, 15) stays clear.
  // The flag sits on the shape, while the note points at "c" inside the path.
  cases.push_back({"a path of an export before 4.4.18 closed by \"closed\"",
                   Document(ShapeLayer(closedPath + "," + Stroke("[0,0,1,1]")), R"("v":"4.4.17","ip":0,"op":10)"),
                   Fault::kPixel, "/layers/0/shapes/0/it/0/ks/k/c", 10, 0, 5, 15, kBlue});
  // A keyframe holds its path in an array of one, hence "/s/0/c" in the pointer below. Start and
  // end are the same outline, so frame 3 shows it unmoved.
  const std::string keyframedPath = R"({"ty":"sh","d":1,"closed":true,"ks":{"a":1,"k":[{"t":0,"s":[)" + kOutlinePath +
                                    "],\"e\":[" + kOutlinePath +
                                    R"(],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":10}]}})";
  cases.push_back({"a keyframed path of an export before 4.4.18 closed by \"closed\"",
                   Document(ShapeLayer(keyframedPath + "," + Stroke("[0,0,1,1]")), R"("v":"4.4.17","ip":0,"op":10)"),
                   Fault::kPixel, "/layers/0/shapes/0/it/0/ks/k/0/s/0/c", 10, 3, 5, 15, kBlue});
  // Cutting the path's last brace makes room for "c":false. The two flags now disagree, and in a
  // 4.4.18 document "c" decides: the left side stays open and the pixel clear.
  const std::string openPath = R"({"ty":"sh","d":1,"closed":true,"ks":{"a":0,"k":)" +
                               kOutlinePath.substr(0, kOutlinePath.size() - 1) + R"(,"c":false}}})";
  cases.push_back({"a 4.4.18 path stays as its own flag says",
                   Document(ShapeLayer(openPath + "," + Stroke("[0,0,1,1]")), R"("v":"4.4.18","ip":0,"op":10)"),
                   Fault::kNone, nullptr, 10, 0, 5, 15, kClear});
  // The mask's closing side is a curve down to y = 22: open, the mask holds nothing.
  const std::string mask =
      R"("hasMask":true,"masksProperties":[{"inv":false,"mode":"a","cl":true,"o":{"a":0,"k":100},
          "pt":{"a":0,"k":{"i":[[0,30],[0,0]],"o":[[0,0],[0,30]],"v":[[0,0],[40,0]]}}}],)";
  // A fill over the whole stage, so the mask alone decides the pixel. At x = 20 the closing curve
  // reaches y = (3 * 30 + 3 * 30) / 8 = 22.5, and the tested point (20, 5) lies above it, inside
  // the mask.
  const std::string ground = R"({"ty":"rc","d":1,"s":{"a":0,"k":[40,30]},"p":{"a":0,"k":[20,15]},"r":{"a":0,"k":0}})";
  cases.push_back({"a mask of an export before 4.4.18 closed by \"cl\"",
                   Document(ShapeLayer(ground + "," + kRedFill, mask), R"("v":"4.4.17","ip":0,"op":10)"), Fault::kPixel,
                   "/layers/0/masksProperties/0/pt/k/c", 10, 0, 20, 5});
  // rlottie reads both "shapes" and draws both squares; JSON.parse keeps the last.
  const std::string twice =
      R"({"ddd":0,"ind":1,"ty":4,"nm":"twice","sr":1,"ip":0,"op":10,"st":0,)" + kTransform +
      R"(,"shapes":[{"ty":"gr","it":[{"ty":"rc","d":1,"s":{"a":0,"k":[10,10]},"p":{"a":0,"k":[25,10]},"r":{"a":0,"k":0}},
          {"ty":"fl","c":{"a":0,"k":[0,0,1,1]},"o":{"a":0,"k":100},"r":1},)" + kGroupTransform + R"(]}],
        "shapes":[{"ty":"gr","it":[)" + kSquare + "," + kRedFill + "," + kGroupTransform + "]}]}";
  // The first "shapes" puts a blue square over x = 20 to 30, the second the red one at the left.
  // With only the last kept, (25, 10) is clear.
  cases.push_back({"a layer's shapes given twice", Document(twice), Fault::kPixel, "/layers/0/shapes", 10, 0, 25, 10, kClear});
  // A red square moved by its layer's position, keyframed from [0,0] at `t0` to `to` at `t1` (linear) and
  // repeated by `expression`; rlottie alone holds the last (first) keyframe.
  auto looped = [&](int t0, int t1, const char* to, const std::string& expression) {
    // `to` is a JSON array and `expression` a JSON string with its quotes, both pasted in as they
    // are. The \n in the raw strings below therefore reaches the document as an escape, not as a
    // line break.
    const std::string position = R"({"a":1,"k":[{"t":)" + std::to_string(t0) +
                                 R"(,"s":[0,0],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":)" +
                                 std::to_string(t1) + R"(,"s":)" + to + R"(}],"x":)" + expression + "}";
    std::string layer = ShapeLayer(kSquare + "," + kRedFill);
    const std::string still = R"("p":{"a":0,"k":[0,0]})";
    // This replaces the first match, which is the layer's position; the group's transform holds
    // the same text further on. The text has to be found, as replace() throws when given npos.
    layer.replace(layer.find(still), still.size(), R"("p":)" + position);
    return Document(layer);
  };
  // Position [x,0] covers x to x + 10 of row 10.
  cases.push_back({"loopOut cycle: frame 5 as frame 1, [10,0]",
                   looped(0, 2, "[20,0]", R"js("var $bm_rt;\n$bm_rt = loopOut('cycle');")js"), Fault::kPixel,
                   "/layers/0/ks/p/x", 10, 5, 15, 10});
  // Frame 2 ends the first round and must not wrap to [0,0]. rlottie draws the same here by
  // itself, so no fault is expected, yet the rewrite is still noted.
  cases.push_back({"loopOut cycle: on the last keyframe still its value, [20,0]",
                   looped(0, 2, "[20,0]", R"js("var $bm_rt;\n$bm_rt = loopOut('cycle');")js"), Fault::kNone,
                   "/layers/0/ks/p/x", 10, 2, 25, 10});
  cases.push_back({"loopOut cycle: between the keyframes as they say, [10,0] at frame 2",
                   looped(0, 4, "[20,0]", R"js("var $bm_rt;\n$bm_rt = loopOut('cycle');")js"), Fault::kNone,
                   "/layers/0/ks/p/x", 10, 2, 15, 10});
  // A second argument of 0 takes in all the keyframes, so the result is the same as with no
  // argument.
  cases.push_back({"loopOut of the last keyframe counted: frame 5 as frame 1",
                   looped(0, 2, "[20,0]", R"js("$bm_rt = loopOut('cycle', 0);")js"), Fault::kPixel, "/layers/0/ks/p/x",
                   10, 5, 15, 10});
  // One frame past the end runs back to frame 3, and the square covers x = 15 to 25. The point x =
  // 17 tells the modes apart: a plain cycle would give [5,0], covering 5 to 15, and holding the
  // end 20 to 30.
  cases.push_back({"loopOut pingpong: frame 5 as frame 3, [15,0]",
                   looped(0, 4, "[20,0]", R"js("var $bm_rt;\n$bm_rt = loopOut('pingpong');")js"), Fault::kPixel,
                   "/layers/0/ks/p/x", 10, 5, 17, 10});
  // Frame 5 is two whole rounds and one frame: 2 * 10 + 5 = 25, so the square covers x = 25 to 35.
  // This expression also has no assignment and uses escaped double quotes.
  cases.push_back({"loopOut offset: frame 5 as frame 1 plus twice [10,0], [25,0]",
                   looped(0, 2, "[10,0]", R"js("loopOut(\"offset\")")js"), Fault::kPixel, "/layers/0/ks/p/x", 10, 5, 30,
                   10});
  // The last speed is 10 over 2 frames, so two frames past the end give 10 + 2 * 5 = 20.
  cases.push_back({"loopOut continue: on at 5 a frame, [20,0] at frame 4",
                   looped(0, 2, "[10,0]", R"js("var $bm_rt;\n$bm_rt = loopOut('continue');")js"), Fault::kPixel,
                   "/layers/0/ks/p/x", 10, 4, 25, 10});
  // Going back before the first keyframe, whole periods are added until the time falls inside: 2 +
  // 2 + 2 = 6, halfway from 5 to 7. Held at the first keyframe, the square would stay at x = 0 to
  // 10.
  cases.push_back({"loopIn cycle: frame 2 as frame 6, [10,0]",
                   looped(5, 7, "[20,0]", R"js("var $bm_rt;\n$bm_rt = loopIn('cycle');")js"), Fault::kPixel,
                   "/layers/0/ks/p/x", 10, 2, 15, 10});
  cases.push_back({"loopIn pingpong: frame 3 as frame 7, [10,0]",
                   looped(5, 9, "[20,0]", R"js("var $bm_rt;\n$bm_rt = loopIn('pingpong');")js"), Fault::kPixel,
                   "/layers/0/ks/p/x", 10, 3, 15, 10});
  // With the expression left alone, the position holds its last keyframe, [20,0], in rlottie and
  // in the engine alike, and no note may appear.
  cases.push_back({"an expression that is not a loop stays as it is",
                   looped(0, 2, "[20,0]", R"js("var $bm_rt;\n$bm_rt = wiggle(2, 10);")js"), Fault::kNone, nullptr, 10, 5,
                   25, 10});
  return cases;
}

// Gives the test its own suite name; the player and the calls that open and draw come from Engine.
class Normalised : public Engine {};

TEST_F(Normalised, WhatRlottieMisreadsIsRewrittenAndDrawsAsExported) {
  const auto cases = Cases();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // rlottie on its own shows the fault (or, for what the pass leaves alone, none).
    const Alone alone = RlottieAlone(c.text, c.frame, c.x, c.y);
    // A document that did not load has 0 frames and a clear pixel, so loading is asked first. A
    // wrong frame count hides what the pixel says: a kFrames case makes no claim about rlottie's
    // colour.
    const Fault seen = !alone.loaded                           ? Fault::kRefused
                       : alone.frames != std::size_t(c.frames) ? Fault::kFrames
                       : alone.pixel != c.colour               ? Fault::kPixel
                                                               : Fault::kNone;
    EXPECT_EQ(int(seen), int(c.fault)) << "rlottie alone: frames " << alone.frames << ", pixel " << std::hex << alone.pixel;

    // The engine draws what the exporter showed.
    TempMovie movie(c.text, "normalised");
    // One fixture serves the whole loop, so the player of the case before is released before
    // Open() fills it again.
    if (player.handle) VPW_Destroy(&player);
    Picture* b = nullptr;
    Open(movie.Path(), &b);
    // Without a picture there is nothing to draw; the loop goes on so that the other cases are
    // still tried.
    if (!b) continue;
    EXPECT_EQ(VPW_TotalFrames(&player), c.frames);
    // An ASSERT leaves the whole test, so a failed seek or draw also ends the cases after it,
    // unlike the EXPECTs around it.
    ASSERT_EQ(VPW_GotoFrame(&player, c.frame), 0);
    // Cleared first so that the pixel read below comes from this drawing; the kClear cases depend
    // on it.
    std::fill(b->pixels.begin(), b->pixels.end(), 0u);
    ASSERT_EQ(Draw(*b), 0);
    EXPECT_EQ(b->At(c.x, c.y), c.colour) << std::hex << b->At(c.x, c.y);

    // The checker names the change, or none.
    std::vector<std::string> notes;
    // The checker reads the same file the engine opened, so `movie` has to live until here.
    // Findings of other severities are left out and cannot fail a case.
    for (const Diagnostic& d : vexel::control::CheckMovie(movie.Path())) {
      if (d.severity == Diagnostic::Severity::kNote) notes.push_back(d.where);
    }
    if (c.note) {
      // The expected change has to be among the notes; others beside it are allowed.
      EXPECT_NE(std::find(notes.begin(), notes.end(), c.note), notes.end()) << c.note << " among " << notes.size();
    } else {
      // front() is evaluated only when the expectation fails, and then there is at least one note.
      EXPECT_TRUE(notes.empty()) << notes.front();
    }
  }
  std::printf("normalised: %zu Lottie documents tried\n", cases.size());
}

}  // namespace
