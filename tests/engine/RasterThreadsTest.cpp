// The threads the engine has rlottie rasterise a frame's paths on: as many as
// VEXEL_RASTER_THREADS says, none left once the engine shuts down, and frames
// drawn on them as on the drawing thread.
#include <algorithm>
#include <string>

#if defined(__linux__)
#include <sched.h>
#endif

#include "EngineHarness.h"
#include "RasterThreads.h"
#include "support/KeptDocuments.h"
#include "support/TempMovie.h"

namespace {

using engine_test::Picture;
using engine_test::RasterThreads;
using testsupport::TempMovie;

const char kSquares[] =
    R"({"v":"5.7.0","fr":10,"ip":0,"op":10,"w":64,"h":64,"layers":[{"ddd":0,"ind":1,"ty":4,"ip":0,"op":10,"st":0,)"
    R"("sr":1,"ks":{"a":{"a":0,"k":[0,0]},"p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"o":{"a":0,"k":100}},)"
    R"("shapes":[{"ty":"rc","d":1,"s":{"a":0,"k":[20,20]},"p":{"a":0,"k":[20,20]},"r":{"a":0,"k":0}},)"
    R"({"ty":"rc","d":1,"s":{"a":0,"k":[20,20]},"p":{"a":0,"k":[44,44]},"r":{"a":0,"k":0}},)"
    R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"r":1}]}]})";

class RasterPool : public engine_test::Engine {
 protected:
  // Frame `frame` of the document at `path` drawn by a player of its own,
  // or a 1 x 1 picture where the engine does not open it.
  Picture Drawn(const std::string& path, int frame) {
    Picture drawn(1, 1);
    if (VPW_NewWithCallbacks(&player, testsupport::EngineCallbacks()) != 0) return drawn;
    VPW_SetTransparentBackground(&player, true);
    VPW_SetQuality(&player, 2);
    std::int32_t w = 0, h = 0;
    if (VPW_LoadMovie(&player, 0, path.c_str(), true) == 0 && VPW_GetMovieBounds(&player, &w, &h) == 0) {
      bitmap = std::make_unique<Picture>(testsupport::EngineBitmap(w, h));
      Attach(*bitmap);
      EXPECT_EQ(VPW_GotoFrame(&player, std::min(frame, VPW_TotalFrames(&player) - 1)), 0);
      EXPECT_EQ(Draw(*bitmap), 0) << path << ": " << vexel::control::LastError();
      drawn = *bitmap;
    }
    VPW_Destroy(&player);
    player.handle = nullptr;
    return drawn;
  }
};

// Where the system lists a process's threads.
#if defined(__linux__)
TEST_F(RasterPool, AsManyThreadsAsSetAndNoneAfterTheShutdown) {
  // The processors this process may use, at most 8 (none where it has one).
  cpu_set_t processors;
  ASSERT_EQ(sched_getaffinity(0, sizeof processors, &processors), 0);
  const int byDefault = CPU_COUNT(&processors) > 1 ? std::min(CPU_COUNT(&processors), 8) : 0;
  struct Case {
    const char* setting;  // nullptr: unset
    int threads;
  };
  const Case cases[] = {{"3", 3},         {"1", 1},          {"0", 0},          {"64", 64},
                        {nullptr, byDefault}, {"65", byDefault}, {"-1", byDefault}, {"2x", byDefault},
                        {"", byDefault}};
  TempMovie movie(kSquares, "squares", ".json");
  for (const Case& c : cases) {
    const std::string name = c.setting ? std::string("\"") + c.setting + "\"" : "unset";
    RasterThreads setting(c.setting);
    const int before = engine_test::ThreadsOfThisProcess();
    Drawn(movie.Path(), 0);
    EXPECT_EQ(engine_test::ThreadsOfThisProcess() - before, c.threads) << name;
    VPW_Shutdown();
    EXPECT_EQ(engine_test::ThreadsOfThisProcess(), before) << name << ": threads left after the shutdown";
    ASSERT_EQ(VPW_Initialize(), 0);
  }
}
#endif

// Every Lottie document the repository keeps that the engine opens, frames 0
// and 5, drawn pixel for pixel as on the drawing thread.
TEST_F(RasterPool, FramesAsOnTheDrawingThread) {
  RasterThreads unsetAfterwards(nullptr);
  int documents = 0;
  testsupport::ForEachKeptFile([&](const std::filesystem::path& path, const std::string& text) {
    if (!testsupport::LooksLikeLottie(text)) return;
    for (int frame : {0, 5}) {
      RasterThreads::Restart("0");
      const Picture alone = Drawn(path.string(), frame);
      if (alone.width == 1 && alone.height == 1) return;
      RasterThreads::Restart("4");
      const Picture pooled = Drawn(path.string(), frame);
      EXPECT_TRUE(pooled.pixels == alone.pixels) << path << " frame " << frame;
    }
    ++documents;
  });
  EXPECT_GT(documents, 20);
}

}  // namespace
