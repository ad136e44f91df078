// Lottie shape items as exporters write them, with members left out that
// rlottie reads with their defaults: the engine takes and draws them.
#include "EngineHarness.h"
#include "support/TempMovie.h"

namespace {

using engine_test::Engine;
using engine_test::Picture;
using testsupport::TempMovie;

// One red-filled shape item on a 40 x 30 stage.
std::string WithItem(const std::string& item) {
  return R"({"v":"5.7.4","fr":10,"ip":0,"op":10,"w":40,"h":30,"nm":"shape","ddd":0,"assets":[],"layers":[
    {"ddd":0,"ind":1,"ty":4,"nm":"l","sr":1,"ip":0,"op":10,"st":0,"bm":0,
     "ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[0,0,0]},"a":{"a":0,"k":[0,0,0]},
           "s":{"a":0,"k":[100,100,100]}},
     "shapes":[{"ty":"gr","it":[)" + item + R"(,
       {"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"r":1},
       {"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},
        "o":{"a":0,"k":100}}]}]}]})";
}

// A star item without its type ("sy") is a star, as rlottie reads it.
TEST_F(Engine, AStarWithoutItsTypeIsDrawn) {
  TempMovie movie(WithItem(R"({"ty":"sr","p":{"a":0,"k":[20,15]},"or":{"a":0,"k":12},"ir":{"a":0,"k":6},
      "os":{"a":0,"k":0},"is":{"a":0,"k":0},"pt":{"a":0,"k":5},"r":{"a":0,"k":0},"d":1})"), "star", ".json");
  Picture* b = nullptr;
  Open(movie.Path(), &b);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(VPW_GotoFrame(&player, 0), 0);
  ASSERT_EQ(Draw(*b), 0) << vexel::control::LastError();
  EXPECT_EQ(b->At(20, 15), 0xFFFF0000u);
  EXPECT_EQ(b->At(2, 2), 0u);
}

}  // namespace
