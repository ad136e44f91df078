// loopOut and loopIn written out as keyframes by the engine's pass, read
// straight from the document the pass hands rlottie: each case's keyframes
// (times, values, easing handles, spatial tangents) worked out by hand from
// what After Effects and lottie-web compute for the loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "Json.h"
#include "LottieNormalise.h"

namespace {

using json = vexel::OrderedJson;

// Whether `got` is `want`, numbers within 1e-9, objects regardless of the
// order of their members; `why` says where they first differ.
bool Near(const json& got, const json& want, const std::string& at, std::string& why) {
  // Numbers come first and are compared as doubles, so a whole 8 the test wants matches an 8.0 the
  // pass computed; comparing their printed forms would tell them apart. Anything but a number
  // where one is wanted falls through to the failure.
  if (want.is_number()) {
    if (got.is_number() && std::fabs(got.get<double>() - want.get<double>()) <= 1e-9) return true;
    why = at + ": " + got.dump() + ", wanted " + want.dump();
    return false;
  }
  if (want.is_object()) {
    // Equal sizes together with every wanted member being found rule out extra members too: a key
    // that kept a "to" it should have lost fails here, although all the wanted members are there.
    if (!got.is_object() || got.size() != want.size()) {
      why = at + ": " + got.dump() + ", wanted " + want.dump();
      return false;
    }
    for (auto member = want.begin(); member != want.end(); ++member) {
      const auto found = got.find(member.key());
      if (found == got.end()) {
        why = at + ": no \"" + member.key() + "\" in " + got.dump();
        return false;
      }
      // The innermost mismatch sets `why` and each caller just returns false, so the message keeps
      // the full path, such as k/1/s/0 for the first number of the second key's value.
      if (!Near(*found, member.value(), at + "/" + member.key(), why)) return false;
    }
    return true;
  }
  if (want.is_array()) {
    // Arrays are compared in order and by length, so one keyframe too many or two exchanged ones
    // count as a difference.
    if (!got.is_array() || got.size() != want.size()) {
      why = at + ": " + got.dump() + ", wanted " + want.dump();
      return false;
    }
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (!Near(got[i], want[i], at + "/" + std::to_string(i), why)) return false;
    }
    return true;
  }
  // What is left are strings, booleans and null, where only exact equality will do.
  if (got == want) return true;
  why = at + ": " + got.dump() + ", wanted " + want.dump();
  return false;
}

// A layer showing frames `ip` to `op` whose position runs through `keys`
// under `expression`.
std::string Document(const std::string& keys, const std::string& expression, int ip = 0, int op = 10) {
  // Both arguments are pasted in as they are: `keys` must be a whole JSON array, and `expression`
  // must already be escaped for a JSON string. `ip` and `op` set the layer's frames only, while
  // the composition stays at 0 to 10, so a loop that follows the layer's range can be told from
  // one that follows the composition's.
  return R"({"v":"5.7.4","fr":10,"ip":0,"op":10,"w":40,"h":30,"layers":[{"ddd":0,"ind":1,"ty":4,"nm":"moved","sr":1,"ip":)" +
         std::to_string(ip) + R"(,"op":)" + std::to_string(op) +
         R"(,"st":0,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"p":{"a":1,"k":)" +
         keys + R"(,"x":")" + expression + R"("}},"shapes":[]}]})";
}

// What one run of the pass leaves behind: the position property to compare, and the notes that
// tell whether a loop was written out.
struct Written {
  json position;  // /layers/0/ks/p after the pass
  std::vector<vexel::LoadWarning> notes;
};

// Parses `text`, runs the pass over the tree in place and copies the position out afterwards. The
// parse fills `duplicates`, which the pass takes, so it has to come first. A parse failure is
// checked with EXPECT because gtest's ASSERT returns without a value and can't be used in a
// function that returns one.
Written Normalise(const std::string& text) {
  json root;
  vexel::DuplicateMembers duplicates;
  EXPECT_EQ(int(vexel::ParseJsonDocument(text, root, {}, &duplicates).kind), int(vexel::JsonFailure::Kind::kNone)) << text;
  Written written;
  vexel::NormaliseLottie(root, duplicates, written.notes);
  written.position = root["layers"][0]["ks"]["p"];
  return written;
}

// Easing handles: out of the first key (0.2, 0.1), into the second (0.7, 0.9).
constexpr const char* kOut = R"("o":{"x":[0.2],"y":[0.1]})";
constexpr const char* kIn = R"("i":{"x":[0.7],"y":[0.9]})";
// The same seen from the other end of the segment (1 - x, 1 - y, swapped).
constexpr const char* kMirroredOut = R"("o":{"x":[0.3],"y":[0.1]})";
constexpr const char* kMirroredIn = R"("i":{"x":[0.8],"y":[0.9]})";

std::string Key(double t, const std::string& rest) {
  char time[32];
  std::snprintf(time, sizeof time, "%.10g", t);
  return std::string(R"({"t":)") + time + (rest.empty() ? "" : ",") + rest + "}";
}

// Both handles go on the key that starts a segment, including the one that eases into the next
// key, so the last key of a list is never given any.
std::string Eased(const std::string& values) { return values + "," + kOut + "," + kIn; }

// One case: the position's keys and expression with the layer's frames go in, the whole keyframe
// list comes out. `added` is the length of that list less the keys there were before, so 5 written
// from 2 make 3.
struct Loop {
  const char* name;
  std::string keys, expression;
  int ip, op;
  std::string written;  // the keyframes after the pass
  std::size_t added;    // as the note counts them
};

// In each expected list the keys that start a segment gain an "e", the value of the next key, and
// the closing key has none. Cycle, pingpong and offset write whole periods even where the layer
// ends inside one, hence a key at 12 for a layer ending at 10; continue stops exactly at the
// layer's edge.
TEST(LottieLoops, AreWrittenOutAsTheLoopComputes) {
  // Two keys, [0] at 0 easing to [8] at 4; the layer shows frames 0 to 10: 6
  // frames after the last key (2 periods of 4, the last cut at 10 by the
  // layer's end), 4 before the first when the keys sit at 4 and 8.
  const std::string two = "[" + Key(0, Eased(R"("s":[0])")) + "," + Key(4, R"("s":[8])") + "]";
  // With the layer starting at -3 there are 7 frames before the first key, more than one period of
  // 4, so two periods are written and the first key lands on -4.
  const std::string late = "[" + Key(4, Eased(R"("s":[0])")) + "," + Key(8, R"("s":[8])") + "]";
  // The expressions carry two levels of escaping, C++ and JSON: \\n reaches the document as an
  // escaped newline, \\\" as an escaped quote. For the continue in two dimensions, the last
  // segment ends at 0.25 / 0.5 of its mean speed of (2, 1) a frame, which is (1, 0.5); over 6
  // frames that adds (6, 3) to (8, 4) and gives (14, 7).
  std::vector<Loop> loops = {
      {"loopOut cycle: held on the last key, then each period from just after it", two,
       "var $bm_rt;\\n$bm_rt = loopOut('cycle');", 0, 10,
       "[" + Key(0, Eased(R"("s":[0],"e":[8])")) + "," + Key(4, R"("s":[8],"e":[8],"h":1)") + "," +
           Key(4.01, Eased(R"("s":[0],"e":[8])")) + "," + Key(8, Eased(R"("s":[0],"e":[8])")) + "," +
           Key(12, R"("s":[8])") + "]",
       3},
      {"loopOut cycle one frame before the layer ends", two, "loopOut('cycle')", 0, 5,
       "[" + Key(0, Eased(R"("s":[0],"e":[8])")) + "," + Key(4, R"("s":[8],"e":[8],"h":1)") + "," +
           Key(4.01, Eased(R"("s":[0],"e":[8])")) + "," + Key(8, R"("s":[8])") + "]",
       2},
      {"loopOut cycle of the last segment only, three periods of 2", 
       "[" + Key(0, R"("s":[0])") + "," + Key(2, Eased(R"("s":[4])")) + "," + Key(4, R"("s":[8])") + "]",
       "$bm_rt = loopOut('cycle', 1);", 0, 10,
       "[" + Key(0, R"("s":[0],"e":[4])") + "," + Key(2, Eased(R"("s":[4],"e":[8])")) + "," +
           Key(4, R"("s":[8],"e":[8],"h":1)") + "," + Key(4.01, Eased(R"("s":[4],"e":[8])")) + "," +
           Key(6, Eased(R"("s":[4],"e":[8])")) + "," + Key(8, Eased(R"("s":[4],"e":[8])")) + "," +
           Key(10, R"("s":[8])") + "]",
       4},
      {"loopOut pingpong: the first period backwards, easing mirrored, the second forwards", two,
       "loopOut('pingpong')", 0, 10,
       "[" + Key(0, Eased(R"("s":[0],"e":[8])")) + "," +
           Key(4, std::string(R"("s":[8],"e":[0],)") + kMirroredOut + "," + kMirroredIn) + "," +
           Key(8, Eased(R"("s":[0],"e":[8])")) + "," + Key(12, R"("s":[8])") + "]",
       2},
      {"loopOut pingpong ending backwards closes on the first value", two, "loopOut('pingpong')", 0, 7,
       "[" + Key(0, Eased(R"("s":[0],"e":[8])")) + "," +
           Key(4, std::string(R"("s":[8],"e":[0],)") + kMirroredOut + "," + kMirroredIn) + "," +
           Key(8, R"("s":[0])") + "]",
       1},
      {"loopOut offset: each period 8 higher", two, "loopOut(\\\"offset\\\")", 0, 10,
       "[" + Key(0, Eased(R"("s":[0],"e":[8])")) + "," + Key(4, Eased(R"("s":[8],"e":[16])")) + "," +
           Key(8, Eased(R"("s":[16],"e":[24])")) + "," + Key(12, R"("s":[24])") + "]",
       2},
      // The last segment ends at 0.1 / 0.3 of its mean speed of 2 a frame:
      // 2/3 a frame, 6 frames on.
      {"loopOut continue: on at the speed the last segment ends with, linear", two, "loopOut('continue')", 0, 10,
       "[" + Key(0, Eased(R"("s":[0],"e":[8])")) + "," +
           Key(4, R"("s":[8],"e":[12],"o":{"x":[0],"y":[0]},"i":{"x":[1],"y":[1]})") + "," + Key(10, R"("s":[12])") +
           "]",
       1},
      {"loopOut continue of a held segment stands still, unheld",
       "[" + Key(0, Eased(R"("s":[0],"h":1)")) + "," + Key(4, R"("s":[8])") + "]", "loopOut('continue')", 0, 10,
       "[" + Key(0, Eased(R"("s":[0],"h":1,"e":[8])")) + "," +
           Key(4, R"("s":[8],"e":[8],"o":{"x":[0],"y":[0]},"i":{"x":[1],"y":[1]})") + "," + Key(10, R"("s":[8])") +
           "]",
       1},
      // Tangents of 0 are no curve: the written key is plain, without them.
      {"loopOut continue of a position with tangents of 0, in two dimensions",
       "[" + Key(0, R"("s":[0,0],"to":[0,0],"ti":[0,0],"o":{"x":0.2,"y":0.1},"i":{"x":0.5,"y":0.75})") + "," +
           Key(4, R"("s":[8,4])") + "]",
       "loopOut('continue')", 0, 10,
       "[" + Key(0, R"("s":[0,0],"to":[0,0],"ti":[0,0],"o":{"x":0.2,"y":0.1},"i":{"x":0.5,"y":0.75},"e":[8,4])") +
           "," + Key(4, R"("s":[8,4],"e":[14,7],"o":{"x":0,"y":0},"i":{"x":1,"y":1})") + "," + Key(10, R"("s":[14,7])") +
           "]",
       1},
      // Run backwards, a curved path runs along its tangents swapped.
      {"loopOut pingpong of a position along a curve, handles of one number",
       "[" + Key(0, R"("s":[0,0],"to":[1,2],"ti":[3,4],"o":{"x":0.2,"y":0.1},"i":{"x":0.7,"y":0.9})") + "," +
           Key(4, R"("s":[8,4])") + "]",
       "loopOut('pingpong')", 0, 7,
       "[" + Key(0, R"("s":[0,0],"to":[1,2],"ti":[3,4],"o":{"x":0.2,"y":0.1},"i":{"x":0.7,"y":0.9},"e":[8,4])") + "," +
           Key(4, R"("s":[8,4],"e":[0,0],"to":[3,4],"ti":[1,2],"o":{"x":0.3,"y":0.1},"i":{"x":0.8,"y":0.9})") + "," +
           Key(8, R"("s":[0,0])") + "]",
       1},
      {"loopIn cycle: one period before the first key", late, "loopIn('cycle')", 0, 10,
       "[" + Key(0, Eased(R"("s":[0],"e":[8])")) + "," + Key(4, Eased(R"("s":[0],"e":[8])")) + "," +
           Key(8, R"("s":[8])") + "]",
       1},
      {"loopIn pingpong: the period before the first key backwards", late, "loopIn('pingpong')", 0, 10,
       "[" + Key(0, std::string(R"("s":[8],"e":[0],)") + kMirroredOut + "," + kMirroredIn) + "," +
           Key(4, Eased(R"("s":[0],"e":[8])")) + "," + Key(8, R"("s":[8])") + "]",
       1},
      {"loopIn pingpong: two periods, the earlier forwards", late, "loopIn('pingpong')", -3, 10,
       "[" + Key(-4, Eased(R"("s":[0],"e":[8])")) + "," +
           Key(0, std::string(R"("s":[8],"e":[0],)") + kMirroredOut + "," + kMirroredIn) + "," +
           Key(4, Eased(R"("s":[0],"e":[8])")) + "," + Key(8, R"("s":[8])") + "]",
       2},
      {"loopIn offset: each period 8 lower", late, "loopIn('offset')", -3, 10,
       "[" + Key(-4, Eased(R"("s":[-16],"e":[-8])")) + "," + Key(0, Eased(R"("s":[-8],"e":[0])")) + "," +
           Key(4, Eased(R"("s":[0],"e":[8])")) + "," + Key(8, R"("s":[8])") + "]",
       2},
      // The first segment starts at 0.1 / 0.2 of its mean speed of 2 a frame:
      // 1 a frame, 4 frames back.
      {"loopIn continue: back at the speed the first segment starts with", late, "loopIn('continue')", 0, 10,
       "[" + Key(0, R"("s":[-4],"e":[0],"o":{"x":[0],"y":[0]},"i":{"x":[1],"y":[1]})") + "," +
           Key(4, Eased(R"("s":[0],"e":[8])")) + "," + Key(8, R"("s":[8])") + "]",
       1},
      // Both handles on the start point: a straight line, at the mean speed.
      {"loopIn continue of a segment whose handles sit on its start",
       "[" + Key(4, R"("s":[0],"o":{"x":[0],"y":[0]},"i":{"x":[0],"y":[0]})") + "," + Key(8, R"("s":[8])") + "]",
       "loopIn('continue')", 0, 10,
       "[" + Key(0, R"("s":[-8],"e":[0],"o":{"x":[0],"y":[0]},"i":{"x":[1],"y":[1]})") + "," +
           Key(4, R"("s":[0],"o":{"x":[0],"y":[0]},"i":{"x":[0],"y":[0]},"e":[8])") + "," + Key(8, R"("s":[8])") + "]",
       1},
      {"loopOut continue of a segment whose handles sit on its end",
       "[" + Key(0, R"("s":[0],"o":{"x":[1],"y":[1]},"i":{"x":[1],"y":[1]})") + "," + Key(4, R"("s":[8])") + "]",
       "loopOut('continue')", 0, 10,
       "[" + Key(0, R"("s":[0],"o":{"x":[1],"y":[1]},"i":{"x":[1],"y":[1]},"e":[8])") + "," +
           Key(4, R"("s":[8],"e":[20],"o":{"x":[0],"y":[0]},"i":{"x":[1],"y":[1]})") + "," + Key(10, R"("s":[20])") +
           "]",
       1},
  };
  for (const Loop& loop : loops) {
    SCOPED_TRACE(loop.name);
    const Written written = Normalise(Document(loop.keys, loop.expression, loop.ip, loop.op));
    // The expression has to go once its keyframes stand in the list, or the property would hold
    // the loop twice.
    EXPECT_FALSE(written.position.contains("x")) << written.position.dump();
    json want;
    ASSERT_EQ(int(vexel::ParseJsonDocument(loop.written, want).kind), int(vexel::JsonFailure::Kind::kNone)) << loop.written;
    std::string why;
    // Compared with a tolerance because mirrored handles and speeds are computed: 1 - 0.7 in
    // doubles is not exactly 0.3.
    EXPECT_TRUE(Near(written.position["k"], want, "k", why)) << why << "\n" << written.position["k"].dump();
    // Must stop the test when it fails, since the lines below index the first note.
    ASSERT_EQ(written.notes.size(), 1u);
    EXPECT_EQ(written.notes[0].where, "/layers/0/ks/p/x");
    // loopOut('cycle', 1) is written loopOut("cycle").
    std::smatch call;
    // Takes the direction and the type out of the expression wherever the call stands in it, even
    // after a variable's declaration. The optional backslash is for the case whose quotes are
    // escaped. `call` points into loop.expression, which outlives it here.
    ASSERT_TRUE(std::regex_search(loop.expression, call, std::regex(R"(loop(Out|In)\(\\?['"](\w+))")));
    // For the first case this is: the expression loopOut("cycle") is written out as 3 keyframes
    // over the frames the layer shows.
    EXPECT_EQ(written.notes[0].message, "the expression loop" + call[1].str() + "(\"" + call[2].str() +
                                            "\") is written out as " + std::to_string(loop.added) +
                                            " keyframes over the frames the layer shows");
  }
}

// What the pass cannot write out faithfully stays an expression, untouched.
TEST(LottieLoops, LeavesWhatItCannotComputeAsItIs) {
  // No frame range here: each case uses Document's default, a layer showing 0 to 10.
  struct Kept {
    const char* name;
    std::string keys, expression;
  };
  // Continue needs a speed, and two keys at one time make a segment of 0 frames to divide by; a
  // curved path or an unreadable handle gives none either. Offset adds a step to every value, so a
  // bad one in the middle rules the loop out although the first and last would do. In the last
  // case the final key sits at 10, where the layer ends, which leaves no frames to fill.
  const std::vector<Kept> kept = {
      {"loopIn continue from two keys at one time",
       "[" + Key(4, Eased(R"("s":[0])")) + "," + Key(4, R"("s":[2])") + "," + Key(8, R"("s":[8])") + "]",
       "loopIn('continue')"},
      {"loopOut continue into two keys at one time",
       "[" + Key(0, R"("s":[0])") + "," + Key(4, Eased(R"("s":[2])")) + "," + Key(4, R"("s":[8])") + "]",
       "loopOut('continue')"},
      {"a first key without a value", "[" + Key(0, "") + "," + Key(4, R"("s":[8])") + "]", "loopOut('cycle')"},
      {"keys out of time order", "[" + Key(4, R"("s":[0])") + "," + Key(2, R"("s":[8])") + "]", "loopOut('cycle')"},
      {"one key", "[" + Key(0, R"("s":[0])") + "]", "loopOut('cycle')"},
      {"a loop of no length", "[" + Key(2, R"("s":[0])") + "," + Key(2, R"("s":[8])") + "]", "loopOut('cycle')"},
      {"continue along a curved path",
       "[" + Key(0, Eased(R"("s":[0,0],"to":[1,0],"ti":[0,0])")) + "," + Key(4, R"("s":[8,0])") + "]", "loopOut('continue')"},
      {"continue along a curved path, the curve coming in",
       "[" + Key(0, Eased(R"("s":[0,0],"to":[0,0],"ti":[0,-2])")) + "," + Key(4, R"("s":[8,0])") + "]", "loopOut('continue')"},
      {"continue from an easing handle without its y",
       "[" + Key(0, R"("s":[0],"o":{"x":[0.2]},"i":{"x":[0.7],"y":[0.9]})") + "," + Key(4, R"("s":[8])") + "]",
       "loopOut('continue')"},
      {"continue from an easing handle of a string",
       "[" + Key(0, R"("s":[0],"o":{"x":[0.2],"y":["a"]},"i":{"x":[0.7],"y":[0.9]})") + "," + Key(4, R"("s":[8])") + "]",
       "loopIn('continue')"},
      {"continue into a last value that is no number",
       "[" + Key(0, Eased(R"("s":[0,0],"e":[8,4])")) + "," + Key(4, R"("s":[8,"x"])") + "]", "loopOut('continue')"},
      {"offset through a value that is no number",
       "[" + Key(0, Eased(R"("s":[0])")) + "," + Key(2, Eased(R"("s":["x"])")) + "," + Key(4, R"("s":[8])") + "]",
       "loopOut('offset')"},
      {"offset through values of different lengths",
       "[" + Key(0, Eased(R"("s":[0,0])")) + "," + Key(2, Eased(R"("s":[4])")) + "," + Key(4, R"("s":[8,1])") + "]",
       "loopOut('offset')"},
      {"an unknown loop type", "[" + Key(0, R"("s":[0])") + "," + Key(4, R"("s":[8])") + "]", "loopOut('bounce')"},
      {"a loop past the layer's end", "[" + Key(0, R"("s":[0])") + "," + Key(10, R"("s":[8])") + "]", "loopOut('cycle')"},
  };
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.name);
    const std::string text = Document(k.keys, k.expression);
    const Written written = Normalise(text);
    json before;
    ASSERT_EQ(int(vexel::ParseJsonDocument(text, before).kind), int(vexel::JsonFailure::Kind::kNone));
    // The printed forms are compared, not Near: a property changed in part, say by an "e" added to
    // one key before the pass gave up, must fail.
    EXPECT_EQ(written.position.dump(), before["layers"][0]["ks"]["p"].dump());
    // A loop left alone is not reported either. The message may call front() because gtest
    // evaluates it only when the check fails, that is, when there is a note.
    EXPECT_TRUE(written.notes.empty()) << written.notes.front().message;
  }
}

// The writing out is bounded: 1000 periods and 20 000 keyframes a property,
// 400 000 values over the document; past that the loop stays an expression.
TEST(LottieLoops, AreWrittenOutWithinTheirBounds) {
  // `segments` linear segments of one frame each, [0], [1], ...
  auto keys = [](int segments, int width = 1) {
    // Builds segments + 1 keys, each value repeating its index `width` times: keys(1, 2) gives
    // [0,0] at 0 and [1,1] at 1. The last key starts no segment and so gets no handles.
    std::string text = "[";
    for (int i = 0; i <= segments; ++i) {
      std::string value = "[";
      for (int v = 0; v < width; ++v) value += (v ? "," : "") + std::to_string(i);
      text += (i ? "," : "") + Key(i, R"("s":)" + value + "]" +
                                            (i < segments ? R"(,"o":{"x":[0],"y":[0]},"i":{"x":[1],"y":[1]})" : ""));
    }
    return text + "]";
  };
  // Each pair sits on either side of one bound while keeping within the other: 160 x 125 = 20 000
  // and 177 x 113 = 20 001 keyframes need far fewer than 1000 periods, and 1001 periods of one
  // segment are only 1001 keyframes.
  struct Bound {
    const char* name;
    int segments, periods;
    bool written;
  } const bounds[] = {
      {"1000 periods", 1, 1000, true},
      {"1001 periods", 1, 1001, false},
      {"20 000 keyframes", 160, 125, true},
      {"20 001 keyframes", 177, 113, false},
  };
  for (const Bound& b : bounds) {
    SCOPED_TRACE(b.name);
    // The last key is at `segments` and a period lasts as many frames, so ending the layer at
    // segments x (periods + 1) leaves room for exactly `periods` of them: 160 x 126 = 20 160 for
    // the third case.
    const Written written = Normalise(Document(keys(b.segments), "loopOut('cycle')", 0, b.segments * (b.periods + 1)));
    EXPECT_EQ(written.position.contains("x"), !b.written);
    ASSERT_EQ(written.notes.size(), b.written ? 1u : 0u);
    // Held on the last key, the periods, the closing key.
    if (b.written) {
      // For 160 segments and 125 periods: 161 + 20 000 + 1 = 20 162. The closing key thus comes on
      // top of the 20 000 that the bound allows.
      EXPECT_EQ(written.position["k"].size(), std::size_t(b.segments + 1 + b.segments * b.periods + 1));
    }
  }

  // 1000 periods of one segment between values of 96 numbers copy
  // 1000 x (2 x 96 + 8) = 200 000 values: two such loops fit, a third not.
  std::string layers;
  for (int i = 0; i < 3; ++i) {
    std::string layer = Document(keys(1, 96), "loopOut('cycle')", 0, 1001);
    // Cuts the layer object out of a whole document: the search skips the bracket that opens the
    // layers, and the next line drops the closing bracket and brace, the last two characters.
    layer = layer.substr(layer.find("[{\"ddd\"") + 1);
    layers += (i ? "," : "") + layer.substr(0, layer.size() - 2);
  }
  json root;
  ASSERT_EQ(int(vexel::ParseJsonDocument(R"({"v":"5.7.4","fr":10,"ip":0,"op":10,"w":40,"h":30,"layers":[)" + layers + "]}",
                                         root)
                    .kind),
            int(vexel::JsonFailure::Kind::kNone));
  std::vector<vexel::LoadWarning> notes;
  // One call over all three layers, because the bound on values is shared by the document; a call
  // for each layer would let every loop through.
  vexel::NormaliseLottie(root, {}, notes);
  EXPECT_EQ(notes.size(), 2u);
  // The first two loops use up the 400 000 exactly, so the bound itself still fits, and the third
  // layer is the one that keeps its expression.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(root["layers"][i]["ks"]["p"].contains("x"), i == 2) << "layer " << i;
}

}  // namespace
