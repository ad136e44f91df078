// The check that lets a Lottie document reach rlottie as written: where it
// answers false, the pass (NormaliseLottie) and the asset guard
// (GuardLottieAssets) must change nothing, say nothing and refuse nothing;
// where the check beyond float noise answers false, they only snap "ip" or
// "op", which rlottie then reads from the text as written as from theirs.
// Shown over every Lottie document in the repository and the benchmarks',
// over those changed where rewrites meet them, and over one small document
// for each rewrite the pass or the guard makes.
#include <gtest/gtest.h>
#include <rlottie.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../bench/ExportedLottie.h"
#include "../../bench/MeltDocuments.h"
#include "CompactJson.h"
#include "Json.h"
#include "LottieAssets.h"
#include "LottieContainer.h"
#include "LottieMovie.h"
#include "LottieNormalise.h"
#include "LottieRefusal.h"
#include "LottieRewrites.h"
#include "support/HostileLotties.h"

namespace {

using json = vexel::OrderedJson;
namespace fs = std::filesystem;

// What the pass and the guard did to a document, and what the check said.
struct Outcome {
  bool parsed = false;   // by ParseJsonDocument
  bool compact = false;  // by the compact reader
  bool answer = false;   // LottieMayNeedRewriting, of the root and of the document alike
  bool beyondNoise = false;  // LottieMayNeedRewritingBeyondNoise
  std::vector<vexel::LoadWarning> noiseNotes;  // its notes
  std::string written;  // the document after the pass and the guard, as rlottie is given it
  bool changed = false;  // the document dumps otherwise after the pass and the guard
  std::vector<vexel::LoadWarning> notes;
  std::string refusal;  // the guard's, if it refused
  bool Touched() const { return changed || !notes.empty() || !refusal.empty(); }
};

Outcome PassAndGuard(const std::string& text, const vexel::PictureSource& source = vexel::PictureSource::None()) {
  Outcome outcome;
  json root;
  vexel::DuplicateMembers duplicates;
  outcome.parsed = vexel::ParseJsonDocument(text, root, {}, &duplicates).kind == vexel::JsonFailure::Kind::kNone;
  vexel::CompactDocument document;
  outcome.compact = document.Read(text) == vexel::CompactRead::kRead;
  if (!outcome.parsed || !outcome.compact) return outcome;
  outcome.answer = vexel::LottieMayNeedRewriting(document.root());
  // The scan of the text leaves out only a walk that would find nothing.
  EXPECT_EQ(vexel::LottieMayNeedRewriting(document), outcome.answer) << "the document's answer, against its root's";
  outcome.beyondNoise = vexel::LottieMayNeedRewritingBeyondNoise(document, outcome.noiseNotes);
  // Beyond noise, the one rewrite left out is the snap, which has its notes.
  EXPECT_TRUE(outcome.beyondNoise || !outcome.answer || !outcome.noiseNotes.empty());
  if (!outcome.answer) {
    EXPECT_FALSE(outcome.beyondNoise);
  }
  if (outcome.beyondNoise) {
    EXPECT_TRUE(outcome.noiseNotes.empty());
  }
  const auto dump = [&] { return root.dump(-1, ' ', false, json::error_handler_t::replace); };
  const std::string before = dump();
  vexel::NormaliseLottie(root, duplicates, outcome.notes);
  try {
    vexel::GuardLottieAssets(root, source, outcome.notes);
  } catch (const vexel::LottieRefusal& refusal) {
    outcome.refusal = refusal.message;
  }
  outcome.written = dump();
  outcome.changed = outcome.written != before;
  return outcome;
}

std::string Describe(const Outcome& o) {
  std::string text = o.changed ? "changed" : "unchanged";
  for (const vexel::LoadWarning& n : o.notes) text += "; " + n.where + ": " + n.message;
  if (!o.refusal.empty()) text += "; refused: " + o.refusal;
  return text;
}

// What rlottie makes of a text: its frames, rate and size, the frames it
// shows at a few places of the animation, and three of them drawn small.
struct Drawn {
  bool loaded = false;
  std::size_t frames = 0, width = 0, height = 0;
  double rate = 0;
  std::vector<std::size_t> at;
  std::vector<std::uint32_t> pixels;
  bool operator==(const Drawn& o) const {
    return loaded == o.loaded && frames == o.frames && width == o.width && height == o.height && rate == o.rate &&
           at == o.at && pixels == o.pixels;
  }
};

Drawn Draw(const std::string& text) {
  Drawn drawn;
  const auto animation = rlottie::Animation::loadFromData(text, "", "", false);
  if (!animation) return drawn;
  drawn.loaded = true;
  drawn.frames = animation->totalFrame();
  drawn.rate = animation->frameRate();
  animation->size(drawn.width, drawn.height);
  for (const double pos : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) drawn.at.push_back(animation->frameAtPos(pos));
  // At most 320 pixels a side: rlottie scales the animation to the surface.
  const std::size_t side = std::max<std::size_t>({drawn.width, drawn.height, 1});
  const std::size_t width = std::max<std::size_t>(1, drawn.width * std::min<std::size_t>(side, 320) / side);
  const std::size_t height = std::max<std::size_t>(1, drawn.height * std::min<std::size_t>(side, 320) / side);
  std::vector<std::uint32_t> frame(width * height);
  for (const std::size_t f : {std::size_t(0), drawn.frames / 2, drawn.frames ? drawn.frames - 1 : 0}) {
    rlottie::Surface surface(frame.data(), width, height, width * 4);
    std::fill(frame.begin(), frame.end(), 0u);
    animation->renderSync(f, surface, false);
    drawn.pixels.insert(drawn.pixels.end(), frame.begin(), frame.end());
  }
  return drawn;
}

// Where the pass or the guard would only snap "ip" or "op" that rlottie
// reads so anyway: the pass says nothing else, and rlottie reads the text as
// written as it reads the document the pass writes.
void ExpectNoiseOnly(const std::string& text, const Outcome& o) {
  if (o.beyondNoise) return;
  EXPECT_TRUE(o.refusal.empty()) << o.refusal;
  ASSERT_EQ(o.notes.size(), o.noiseNotes.size()) << Describe(o);
  for (std::size_t i = 0; i < o.notes.size(); ++i) {
    EXPECT_EQ(o.notes[i].where, o.noiseNotes[i].where);
    EXPECT_EQ(o.notes[i].message, o.noiseNotes[i].message);
    EXPECT_EQ(int(o.notes[i].kind), int(o.noiseNotes[i].kind));
    EXPECT_TRUE(o.notes[i].where == "/ip" || o.notes[i].where == "/op") << o.notes[i].where;
  }
  json snapped, written;
  ASSERT_EQ(vexel::ParseJsonDocument(text, snapped).kind, vexel::JsonFailure::Kind::kNone);
  ASSERT_EQ(vexel::ParseJsonDocument(o.written, written).kind, vexel::JsonFailure::Kind::kNone);
  for (const vexel::LoadWarning& n : o.notes) {
    const std::string key = n.where.substr(1);
    snapped[key] = std::int64_t(std::round(snapped[key].get<double>()));
  }
  EXPECT_EQ(snapped.dump(), written.dump()) << "the pass changed more than the snapped frames";
  // Drawn where the engine hands the document to rlottie: its checks keep the
  // corpus' faults of rlottie's own (loops, sizes) out of it.
  vexel::Movie movie;
  if (vexel::LoadLottie(text, movie).error != vexel::LoadError::kNone) return;
  EXPECT_TRUE(Draw(text) == Draw(o.written)) << "rlottie reads the text as written otherwise";
}


std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct Found {
  std::string name, text;
  vexel::PictureSource pictures;
};

// Every Lottie document of the repository, and the benchmarks' generated
// ones, gathered once.
const std::vector<Found>& Documents() {
  static const std::vector<Found> documents = [] {
    const fs::path source = fs::path(VXM_SAMPLES).parent_path();
    std::vector<Found> documents;
    for (const char* folder : {"samples", "tests/corpus", "fuzz/corpus/movie_loader", "fuzz/corpus/container",
                               "scripts/lottie-reference/corpus"}) {
      std::error_code missing;
      for (const fs::directory_entry& entry : fs::directory_iterator(source / folder, missing)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".json" && extension != ".lottie" && extension != ".tgs") continue;
        vexel::LottieContainer container;
        if (vexel::OpenLottieContainer(ReadFile(entry.path()), container).error != vexel::LoadError::kNone) continue;
        documents.push_back({fs::relative(entry.path(), source).generic_string(), container.document,
                             vexel::PictureSource::Of(container, entry.path().u8string())});
      }
    }
    // Generated ones: the benchmark's export (its "op" is float noise), and the same with a whole "op".
    std::string exported = bench::ExportedLottie();
    documents.push_back({"bench: exported", exported, vexel::PictureSource::None()});
    for (std::size_t at = exported.find("300.00001221925"); at != std::string::npos;
         at = exported.find("300.00001221925", at)) {
      exported.replace(at, 15, "300");
    }
    documents.push_back({"bench: exported, whole op", exported, vexel::PictureSource::None()});
    for (const meltbench::Recipe& recipe : {meltbench::Recipe{"small", 512, 512, 60, 30, 2, 1, 2, 20, 6},
                                            meltbench::Recipe{"medium", 1280, 720, 120, 30, 8, 2, 4, 20, 10}}) {
      documents.push_back({std::string("bench: melt, ") + recipe.name, meltbench::LottieWriter(recipe).Document(),
                           vexel::PictureSource::None()});
    }
    namespace lottie = testsupport::lottie;
    documents.push_back({"poster", lottie::Poster(1920, 1080, 12, 4), vexel::PictureSource::None()});
    documents.push_back({"nested precompositions", lottie::NestedPrecompositions(4, 3), vexel::PictureSource::None()});
    return documents;
  }();
  return documents;
}

TEST(LottieRewriteCheck, AnswersFalseOnlyWhereThePassAndTheGuardLeaveTheDocument) {
  const std::vector<Found>& documents = Documents();
  ASSERT_GE(documents.size(), 40u) << "the repository's Lottie documents were not found";
  std::size_t yes = 0, no = 0, unread = 0, noise = 0;
  for (const Found& d : documents) {
    SCOPED_TRACE(d.name);
    const Outcome o = PassAndGuard(d.text, d.pictures);
    if (!o.parsed || !o.compact) {
      std::printf("  %-60s not read%s\n", d.name.c_str(), o.parsed ? " compactly" : "");
      ++unread;  // the full reader's refusals, or the slow path's
      continue;
    }
    (o.answer ? yes : no)++;
    if (!o.answer) {
      EXPECT_FALSE(o.Touched()) << Describe(o);
    }
    ExpectNoiseOnly(d.text, o);
    noise += o.answer && !o.beyondNoise;
    std::printf("  %-60s %s%s%s\n", d.name.c_str(), o.answer ? "true " : "false", o.Touched() ? " (rewritten)" : "",
                o.answer && !o.beyondNoise ? ", float noise of a frame only" : "");
  }
  std::printf("rewrite check: %zu documents, %zu may need rewriting (%zu of them only for float noise of a frame that "
              "rlottie reads as it is), %zu not, %zu not read compactly\n",
              documents.size(), yes, noise, no, unread);
  EXPECT_GT(no, 0u);
}

// Where each integer of `text` ends: numbers without fraction or exponent.
std::vector<std::size_t> IntegerEnds(const std::string& text) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) i += text[i] == '\\';
      continue;
    }
    if (c != '-' && !std::isdigit(static_cast<unsigned char>(c))) continue;
    std::size_t end = i + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    std::size_t next = end;
    while (next < text.size() && (std::isdigit(static_cast<unsigned char>(text[next])) || std::strchr(".eE+-", text[next]))) {
      ++next;
    }
    if (next == end) ends.push_back(end);
    i = next - 1;
  }
  return ends;
}

// At most `count` of `places`, spread over them.
std::vector<std::size_t> Spread(const std::vector<std::size_t>& places, std::size_t count) {
  if (places.size() <= count) return places;
  std::vector<std::size_t> some;
  for (std::size_t i = 0; i < count; ++i) some.push_back(places[i * places.size() / count]);
  return some;
}

std::vector<std::size_t> Occurrences(const std::string& text, const std::string& what) {
  std::vector<std::size_t> at;
  for (std::size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) at.push_back(i);
  return at;
}

// The documents the check passes, each changed in many places as a rewrite
// would meet it: an integer written N.0, a loop on a keyframed property, a
// hold flag of 1.0 on a keyframe, an older version.
TEST(LottieRewriteCheck, AnswersFalseOnlyWhereThePassAndTheGuardLeaveADocumentChanged) {
  std::size_t variants = 0, rewritten = 0, needless = 0, unread = 0;
  for (const Found& d : Documents()) {
    if (d.text.size() > (64u << 10)) continue;  // the large ones' rewrites are the small ones'
    const Outcome original = PassAndGuard(d.text, d.pictures);
    if (!original.parsed || !original.compact || original.answer) continue;
    const std::size_t each = 20;
    std::vector<std::pair<std::string, std::string>> changed;  // what, the text
    for (const std::size_t end : Spread(IntegerEnds(d.text), each)) {
      changed.push_back({"an integer written N.0 at " + std::to_string(end), std::string(d.text).insert(end, ".0")});
    }
    std::size_t n = 0;
    for (const std::size_t at : Spread(Occurrences(d.text, R"("k":[{)"), each)) {
      const char* loop = n++ % 2 ? R"js("x":"loopIn('pingpong')",)js" : R"js("x":"var $bm_rt;\n$bm_rt = loopOut('cycle');",)js";
      changed.push_back({"a loop at " + std::to_string(at), std::string(d.text).insert(at, loop)});
    }
    for (const std::size_t at : Spread(Occurrences(d.text, R"({"t":)"), each)) {
      changed.push_back({"a hold flag 1.0 at " + std::to_string(at), std::string(d.text).insert(at + 1, R"("h":1.0,)")});
    }
    for (const std::size_t at : Occurrences(d.text.substr(0, 200), R"("v":")")) {
      for (const char* version : {"4.1.8", "4.4.17", "4.1.9.1", "4.4.18"}) {
        const std::size_t end = d.text.find('"', at + 5);
        changed.push_back({std::string("version ") + version,
                           d.text.substr(0, at + 5) + version + d.text.substr(end)});
      }
    }
    for (const auto& [what, text] : changed) {
      SCOPED_TRACE(d.name + ", " + what);
      const Outcome o = PassAndGuard(text, d.pictures);
      if (!o.parsed || !o.compact) {
        ++unread;  // a member named twice
        continue;
      }
      ++variants;
      rewritten += o.Touched();
      needless += o.answer && !o.Touched();
      if (!o.answer) {
        EXPECT_FALSE(o.Touched()) << Describe(o);
      }
    }
  }
  std::printf("rewrite check: %zu changed documents, %zu of them rewritten, %zu more answered true, %zu not read "
              "compactly\n", variants, rewritten, needless, unread);
  EXPECT_GT(rewritten, variants / 10);
}

// A document of version `v` (none if empty) with `header` members, whose one
// shape layer holds one group of `items` and has `layer` members.
std::string Document(const std::string& v, const std::string& items, const std::string& layer = "",
                     const std::string& header = R"("ip":0,"op":10,"w":40,"h":30)", const std::string& assets = "[]") {
  return "{" + (v.empty() ? std::string() : R"("v":")" + v + R"(",)") + header + R"(,"fr":10,"assets":)" + assets +
         R"(,"layers":[{"ty":4,"ind":1,"ip":0,"op":10,"st":0,)" + layer +
         R"("ks":{"o":{"a":0,"k":100},"p":{"a":0,"k":[0,0]}},"shapes":[{"ty":"gr","it":[)" + items + "]}]}]}";
}

// A position running from [0,0] at 0 to [8,0] at 4 under `expression`.
std::string Position(const std::string& expression) {
  return R"({"a":1,"k":[{"t":0,"s":[0,0],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":4,"s":[8,0]}],"x":")" +
         expression + R"("})";
}

// A layer moved by Position(expression), in its transform or a group's.
std::string Looped(const std::string& expression, const std::string& where = "ks") {
  if (where == "ks") return R"({"v":"5.7.4","ip":0,"op":10,"w":40,"h":30,"fr":10,"layers":[{"ty":4,"ind":1,"ip":0,)"
                            R"("op":10,"st":0,"ks":{"p":)" + Position(expression) + R"(},"shapes":[]}]})";
  return Document("5.7.4", R"({"ty":"tr","p":)" + Position(expression) + "}");
}

// `text` with its first `from` written `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

const std::string kPath = R"({"i":[[0,0],[0,0]],"o":[[0,0],[0,0]],"v":[[0,0],[9,9]]})";
const std::string kHeld = R"("o":{"a":1,"k":[{"t":0,"s":[100],"h":@},{"t":5,"s":[50]}]},)";

std::string Held(const std::string& flag) {
  std::string text = kHeld;
  text.replace(text.find('@'), 1, flag);
  return text;
}

struct Case {
  std::string name, text;
  bool answer;   // what the check must say
  bool touched;  // whether the pass or the guard changes, says or refuses anything
};

std::vector<Case> Cases() {
  const std::string png = testsupport::PngUri(testsupport::SolidPng(2, 2, 0x00ff00ff));
  const std::string fill = R"({"ty":"fl","c":{"a":0,"k":[255,51,0,255]}})";
  const std::string closed = R"({"ty":"sh","closed":true,"ks":{"a":0,"k":)" + kPath + "}}";
  const std::string mask = R"("hasMask":true,"masksProperties":[{"cl":true,"pt":{"a":0,"k":)" + kPath + "}}],";
  std::vector<Case> cases = {
      // The version.
      {"no version", Document("", ""), true, true},
      {"an empty version", Document("", "", "", R"("v":"","ip":0,"op":10,"w":40,"h":30)"), true, true},
      {"a fill of 4.1.8 in 0-255", Document("4.1.8", fill), true, true},
      {"a fill of 4.x.8: the part that is no number decides nothing", Document("4.x.8", fill), true, true},
      {"a path of 4.4.17 closed by \"closed\"", Document("4.4.17", closed), true, true},
      {"a path of 4.1.10 closed by \"closed\"", Document("4.1.10", closed), true, true},
      {"a mask of 4.4.17 closed by \"cl\"", Document("4.4.17", "", mask), true, true},
      {"a version of 4.1.8 with nothing to rewrite", Document("4.1.8", ""), true, false},
      {"a path of 4.4.18 keeps its own flag", Document("4.4.18", closed, mask), false, false},
      {"a fill of 4.1.9 in 0-1: closed flags are still read otherwise",
       Document("4.1.9", R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]}})"), true, false},
      {"a version of no string is the header's to refuse", Document("", fill, "", R"("v":5,"ip":0,"op":10,"w":40,"h":30)"),
       false, false},
      // The composition's frames.
      {"op within float noise of a frame", Document("5.7.4", "", "", R"("ip":0,"op":9.9995,"w":40,"h":30)"), true, true},
      {"ip within float noise of a frame", Document("5.7.4", "", "", R"("ip":0.9996,"op":10,"w":40,"h":30)"), true, true},
      {"op beyond float noise", Document("5.7.4", "", "", R"("ip":0.002,"op":9.5,"w":40,"h":30)"), false, false},
      {"op a whole frame written with a fraction", Document("5.7.4", "", "", R"("ip":0.0,"op":10.0,"w":40,"h":30)"), false,
       false},
      // Integers written with a fraction or an exponent: the stage.
      {"the stage's width 40.0", Document("5.7.4", "", "", R"("ip":0,"op":10,"w":40.0,"h":30)"), true, true},
      {"the stage's height 3e1", Document("5.7.4", "", "", R"("ip":0,"op":10,"w":40,"h":3e1)"), true, true},
      {"the stage's width 40.5, no integer", Document("5.7.4", "", "", R"("ip":0,"op":10,"w":40.5,"h":30)"), true, false},
      // Hold flags.
      {"a hold flag 1.0", Document("5.7.4", "", Held("1.0")), true, true},
      {"a hold flag 0.5, no integer", Document("5.7.4", "", Held("0.5")), true, false},
      {"a hold flag 1", Document("5.7.4", "", Held("1")), false, false},
      {"a hold flag 1e0", Document("5.7.4", "", Held("1e0")), true, true},
      {"a hold flag 1E0", Document("5.7.4", "", Held("1E0")), true, true},
      {"a hold flag -1.0", Document("5.7.4", "", Held("-1.0")), true, true},
      {"a hold flag of 30 digits", Document("5.7.4", "", Held("1" + std::string(29, '0'))), true, false},
      {"a hold flag 1.0 spaced out", Document("5.7.4", "", Replaced(Held("1.0"), R"("h":)", "\"h\" \n: \t")), true, true},
      {"a hold flag 1.0 named by an escape", Document("5.7.4", "", Replaced(Held("1.0"), R"("h":)", R"("\u0068":)")), true,
       true},
      {"a hold flag 1 named by an escape", Document("5.7.4", "", Replaced(Held("1"), R"("h":)", R"("\u0068":)")), false,
       false},
      {"a hold flag 1 beside a name of escapes", Document("5.7.4", "", Held("1") + R"("nm":"\u00e9\n\\u0068",)"), false,
       false},
      {"a hold flag 1.0 in a group's transform",
       Document("5.7.4", R"({"ty":"tr",)" + Held("1.0").substr(0, Held("1.0").size() - 1) + "}"), true, true},
      {"a hold flag 1.0 in an effect, which rlottie never reads",
       Document("5.7.4", "", R"("ef":[{"ty":5,"ef":[{"v":{"a":1,"k":[{"t":0,"s":[1],"h":1.0},{"t":5,"s":[0]}]}}]}],)"),
       false, false},
      {"a hold flag 1.0 in text, which rlottie never reads",
       Document("5.7.4", "", R"("t":{"d":{"k":[{"s":{"t":"a"},"t":0,"h":1.0}]}},)"), false, false},
      // Expressions.
      {"loopOut cycle", Looped("var $bm_rt;\\n$bm_rt = loopOut('cycle');"), true, true},
      {"loopOut pingpong in a group's transform", Looped("loopOut('pingpong')", "shapes"), true, true},
      {"loopOut behind a test of the number of keys",
       Looped("if (thisProperty.numKeys > 1) { $bm_rt = loopOut('cycle'); } else { $bm_rt = value; }"), true, true},
      {"loopOut written with an escape", Looped("\\u006coopOut('cycle')"), true, true},
      {"loopIn written with an escape", Looped("loop\\u0049n('cycle')"), true, false},
      {"loopOut in a layer's name only", Replaced(Looped("wiggle(2, 10)"), R"("ty":4,)", R"("ty":4,"nm":"loopOut",)"), false,
       false},
      {"an unknown loop", Looped("loopOut('bounce')"), true, false},
      {"an expression that is no loop", Looped("wiggle(2, 10)"), false, false},
      {"a loop as long as the pass reads", Looped("loopOut('cycle');" + std::string(383, ' ')), true, true},
      {"a loop longer than the pass reads", Looped("loopOut('cycle');" + std::string(384, ' ')), false, false},
      {"an unknown loopIn", Looped("loopIn('bounce')"), true, false},
      {"loopOut in arrays of arrays", Document("5.7.4", "", R"("nest":[[{"p":)" + Position("loopOut('cycle')") + "}]],"),
       true, true},
      // The guard.
      {"an embedded picture", Document("5.7.4", "", "", R"("ip":0,"op":10,"w":40,"h":30)",
                                       R"([{"id":"i","w":2,"h":2,"u":"","p":")" + png + R"(","e":1}])"),
       true, true},
      {"a picture named by its file", Document("5.7.4", "", "", R"("ip":0,"op":10,"w":40,"h":30)",
                                               R"([{"id":"i","w":2,"h":2,"u":"images/","p":"a.png"}])"),
       true, true},
      {"a sound", Document("5.7.4", "", "", R"("ip":0,"op":10,"w":40,"h":30)", R"([{"id":"s","p":"a.mp3","u":""}])"),
       true, true},
      {"assets of no array", Document("5.7.4", "", "", R"("ip":0,"op":10,"w":40,"h":30)", "{}"), true, true},
      {"an asset of no object", Document("5.7.4", "", "", R"("ip":0,"op":10,"w":40,"h":30)", "[7]"), true, true},
      {"a precomposition", Document("5.7.4", "", "", R"("ip":0,"op":10,"w":40,"h":30)",
                                    R"([{"id":"c","layers":[{"ty":3,"ind":1,"ip":0,"op":10,"st":0,"ks":{}}]}])"),
       false, false},
      {"a hold flag 1.0 in a precomposition",
       Document("5.7.4", "", "", R"("ip":0,"op":10,"w":40,"h":30)",
                R"([{"id":"c","layers":[{"ty":3,"ind":1,"ip":0,"op":10,"st":0,"ks":{)" + Held("1.0") +
                    R"("r":{"a":0,"k":0}}}]}])"),
       true, true},
  };
  // Every integer member of an asset, a layer and a shape item, written as 1.0.
  for (const char* key : {"w", "h", "e", "id"}) {
    cases.push_back({std::string("an asset's \"") + key + "\" 1.0",
                     Document("5.7.4", "", "", R"("ip":0,"op":10,"w":40,"h":30)",
                              std::string(R"([{"layers":[],")") + key + R"(":1.0}])"),
                     true, true});
  }
  for (const char* key : {"ty", "ind", "ddd", "parent", "bm", "w", "h", "sw", "sh", "tt", "ao"}) {
    const std::string k = key;
    const std::string text = k == "ty"    ? Replaced(Document("5.7.4", ""), R"("ty":4,)", R"("ty":4.0,)")
                             : k == "ind" ? Replaced(Document("5.7.4", ""), R"("ind":1,)", R"("ind":1.0,)")
                                          : Document("5.7.4", "", "\"" + k + "\":1.0,");
    cases.push_back({"a layer's \"" + k + "\" 1.0", text, true, true});
  }
  const struct {
    const char* type;
    std::vector<const char*> keys;
  } items[] = {{"rc", {"d"}}, {"el", {"d"}}, {"sh", {"d"}}, {"sr", {"sy", "d"}}, {"tm", {"m"}}, {"fl", {"r"}},
               {"st", {"lc", "lj"}}, {"gf", {"r", "t"}}, {"gs", {"lc", "lj", "t"}}};
  for (const auto& item : items) {
    for (const char* key : item.keys) {
      cases.push_back({std::string("a \"") + item.type + "\" item's \"" + key + "\" 1.0",
                       Document("5.7.4", std::string(R"({"ty":")") + item.type + R"(",")" + key + R"(":1.0})"), true, true});
      // Only a shape layer's items are read so.
      cases.push_back({std::string("a \"") + item.type + "\" item's \"" + key + "\" 1.0 in a solid layer",
                       Replaced(Document("5.7.4", std::string(R"({"ty":")") + item.type + R"(",")" + key + R"(":1.0})"),
                                R"("ty":4,)", R"("ty":1,)"),
                       false, false});
    }
  }
  for (const char* type : {"gf", "gs"}) {
    cases.push_back({std::string("a \"") + type + "\" item's gradient of 2.0 stops",
                     Document("5.7.4", std::string(R"({"ty":")") + type + R"(","g":{"p":2.0,"k":{"a":0,"k":[0,1,0,0,1,0,0,1]}}})"),
                     true, true});
  }
  return cases;
}

TEST(LottieRewriteCheck, AnswersTrueForEachRewrite) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Outcome o = PassAndGuard(c.text);
    ASSERT_TRUE(o.parsed && o.compact) << c.text;
    EXPECT_EQ(o.answer, c.answer) << c.text;
    EXPECT_EQ(o.Touched(), c.touched) << Describe(o) << "\n" << c.text;
    ExpectNoiseOnly(c.text, o);
  }
}

// The composition's frames written with float noise: counted by the check
// beyond noise only where rlottie's truncation reads another frame than the
// pass's snap.
TEST(LottieRewriteCheck, BeyondNoiseCountsOnlyTheFramesRlottieReadsOtherwise) {
  const struct {
    const char* ip;
    const char* op;
    bool counted;
    std::vector<std::string> notes;
  } frames[] = {
      {"0", "10.0000048877", false, {"/op"}},
      {"0.0004", "10", false, {"/ip"}},
      {"-1.0002", "9.9999", true, {}},
      {"-1.0002", "10.0002", false, {"/ip", "/op"}},
      {"0.9996", "10", true, {}},
      {"-0.9996", "10", true, {}},
      {"0", "10.5", false, {}},
  };
  for (const auto& f : frames) {
    const std::string text = Document("5.7.4", "", "", std::string(R"("ip":)") + f.ip + R"(,"op":)" + f.op + R"(,"w":40,"h":30)");
    SCOPED_TRACE(text);
    const Outcome o = PassAndGuard(text);
    EXPECT_EQ(o.beyondNoise, f.counted);
    std::vector<std::string> where;
    for (const vexel::LoadWarning& n : o.noiseNotes) where.push_back(n.where);
    EXPECT_EQ(where, f.notes);
    ExpectNoiseOnly(text, o);
  }
  // Anything else to rewrite counts as before, and no notes are given.
  const Outcome o = PassAndGuard(Document("5.7.4", "", Held("1.0"), R"("ip":0,"op":10.0000048877,"w":40,"h":30)"));
  EXPECT_TRUE(o.beyondNoise);
  EXPECT_TRUE(o.noiseNotes.empty());
}

}  // namespace
