// Hostile movies through the loaded module: each one is refused with the
// engine's code and a readable message before anything is drawn, opens in
// bounded time, or fails the frame it cannot draw instead of answering a
// picture with shapes missing.
#include <chrono>
#include <future>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "e2e/ModuleFixture.h"
#include "support/HostileMovies.h"

namespace {

using namespace e2e;
using testsupport::MovieHeader;

// Adds to the module fixture a way to open one movie and a count of the draw calls in the journal,
// so that a test can tell refused from drawn.
class Hostile : public Module {
 protected:
  // Opens `path` as the host does; answers the module's result.
  std::int32_t OpenResult(const std::string& path) {
    // The host file lives for this call alone, so nothing stays open between one case and the
    // next.
    host::HostFile file(*host, path, 1);
    return file.Open();
  }
  // Counts since the last ClearJournal; a test that needs its own count must clear first.
  std::size_t Draws() const { return vexel::control::Calls("VPW_DrawScreen").size(); }
};

// A square movie (see testsupport::MovingSquareMovie) with `extra` shapes after the square.
std::string SquareWith(const std::string& extra) {
  // `extra` must start with a comma, as it continues the shapes array that the final "]}" closes.
  // The square moves 20 pixels in 10 frames, so its left edge is at 2 * frame.
  return MovieHeader(40, 30, 11) + R"("shapes":[{"type":"rect","width":10,"height":10,"fill":"#ff0000",
         "keyframes":[{"frame":0,"x":0,"y":5},{"frame":10,"x":20,"y":5}]})" + extra + "]}";
}

// Each text goes through a real file and the whole module. The host's result is the same for all
// of them, so the engine's own result and message tell which check refused the movie.
TEST_F(Hostile, RefusedMoviesAnswerTheEngineCodeBeforeAnythingIsDrawn) {
  const std::string arrays = [] {
    std::string text = MovieHeader(10, 10) + R"("padding":[)";
    // Stays just below 64 MiB, so that the number of values is what gets refused. The loop adds 3
    // bytes at a time and ends at most 2 past the target; the closing 4 bytes make that target +
    // 6, within the reserved target + 8.
    const std::size_t target = (64u << 20) - 64;
    text.reserve(target + 8);
    while (text.size() < target) text += "[],";
    // The last element has no comma after it, which keeps the document well-formed JSON.
    return text + "[]]}";
  }();
  // `reason` is searched for as a part of the message. A million lines fail on the number of JSON
  // values, while a hundred thousand get past that check and fail on another limit.
  struct Case {
    const char* name;
    std::string text;
    const char* reason;  // words of the engine's message
  } cases[] = {
      {"a radius of 1e-200", SquareWith(R"(,{"type":"ellipse","rx":1e-200,"ry":1,"fill":"#0000ff","keyframes":[{"frame":0}]})"), "ellipse rx"},
      {"a radius of 1e300", SquareWith(R"(,{"type":"ellipse","rx":1,"ry":1e300,"fill":"#0000ff","keyframes":[{"frame":0}]})"), "ellipse ry"},
      {"a scale of 1e-200", SquareWith(R"(,{"type":"rect","width":5,"height":5,"fill":"#0000ff","keyframes":[{"frame":0,"scale":1e-200}]})"), "keyframe scale"},
      {"a scale of 1e200", SquareWith(R"(,{"type":"rect","width":5,"height":5,"fill":"#0000ff","keyframes":[{"frame":0,"scale":1e200}]})"), "keyframe scale"},
      {"a rotation of 1e308", SquareWith(R"(,{"type":"rect","width":5,"height":5,"fill":"#0000ff","keyframes":[{"frame":0,"rotation":1e308}]})"), "keyframe rotation"},
      {"a position between -1.7e308 and 1.7e308", SquareWith(R"(,{"type":"rect","width":5,"height":5,"fill":"#0000ff",
           "keyframes":[{"frame":0,"x":-1.7e308},{"frame":10,"x":1.7e308}]})"), "keyframe x"},
      {"a 16384 x 16384 stage", MovieHeader(16384, 16384) + R"("shapes":[]})", "4096 x 4096"},
      {"a million random lines", testsupport::RandomLinesMovie(1000000, 1000), "JSON values"},
      {"a hundred thousand random lines", testsupport::RandomLinesMovie(100000, 1000), "over the limit"},
      {"a hundred thousand stroked ellipses", testsupport::StrokedEllipsesMovie(100000), "over the limit"},
      {"64 MiB of empty arrays", arrays, "JSON values"},
      {"NUL bytes and garbage after the movie", SquareWith("") + std::string(16, '\0') + "garbage", "NUL"},
  };
  for (const Case& c : cases) {
    testsupport::TempMovie movie(c.text, "hostile");
    // Without this the calls of earlier cases would still be counted, and the check for exactly
    // one load would fail from the second case on.
    vexel::control::ClearJournal();
    // A steady clock, so that setting the system time during the open cannot distort the printed
    // figure.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenResult(movie.Path()), 5) << c.name;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto loads = vexel::control::Calls("VPW_LoadMovie");
    // Must stop the test here, because the next check reads loads[0].
    ASSERT_EQ(loads.size(), 1u) << c.name;
    // The NUL case expects 12, every other case 14.
    EXPECT_EQ(loads[0].result, 14 - (std::string(c.reason) == "NUL" ? 2 : 0)) << c.name;
    EXPECT_NE(vexel::control::LastError().find(c.reason), std::string::npos) << c.name << ": " << vexel::control::LastError();
    EXPECT_EQ(Draws(), 0u) << c.name;
    // Cuts the path and the two characters after it from the front of the message. The message
    // must be at least that long, as substr throws beyond the end.
    std::printf("hostile: %-45s refused in %.3f s: %s\n", c.name, seconds,
                vexel::control::LastError().substr(movie.Path().size() + 2).c_str());
  }
}

// The counterpart of the refusals above: half a million objects with nothing in them must still
// open.
TEST_F(Hostile, HalfAMillionEmptyObjectsOpen) {
  testsupport::TempMovie movie(testsupport::EmptyObjectsMovie(500000));
  EXPECT_EQ(OpenResult(movie.Path()), 0) << vexel::control::LastError();
}

TEST_F(Hostile, AFrameTheEngineCannotDrawFailsInsteadOfLosingShapes) {
  // A tiny triangle far off the stage, grown a hundredfold by frame 10: there
  // it reaches beyond what cairo can place, which no static value shows.
  const std::string growing = R"(,{"type":"path","fill":"#0000ff","commands":[["M",-90000,-90000],["L",-89999,-90000],
      ["L",-89999,-89999],["Z"]],"keyframes":[{"frame":0,"scale":1},{"frame":10,"scale":100}]})";
  // The two movies differ in the growing triangle alone, so the control's picture is the reference
  // for the hostile one.
  testsupport::TempMovie control(SquareWith("")), hostile(SquareWith(growing));
  host::HostFile& good = OpenMovie(control.Path());
  host::HostFile& bad = OpenMovie(hostile.Path());
  for (int frame : {0, 5, 10}) {
    Picture expected(40, 30), drawn(40, 30);
    ASSERT_EQ(good.RenderIntoBuffer(frame * 100, 100, expected.Bytes(), expected.rowBytes, 40, 30), 0) << frame;
    // Proves the reference itself first: at frame 5 the square must cover x 10 to 20 and y 5 to
    // 15.
    EXPECT_EQ(SquareMismatches(expected, 2.0 * frame, 5, 2.0 * frame + 10, 15), 0) << frame;
    // Drops the control's draw, so that the last draw in the journal is the hostile movie's.
    vexel::control::ClearJournal();
    const std::int32_t result = bad.RenderIntoBuffer(frame * 100, 100, drawn.Bytes(), drawn.rowBytes, 40, 30);
    if (frame < 10) {
      EXPECT_EQ(result, 0) << frame << ": " << vexel::control::LastError();
      // While the triangle can still be placed it lies off the stage, so it must not change a
      // single pixel.
      EXPECT_EQ(drawn.pixels, expected.pixels) << frame;
    } else {
      EXPECT_NE(result, 0);
      const auto draws = vexel::control::Calls("VPW_DrawScreen");
      // back() on an empty list is undefined, hence the assertion.
      ASSERT_FALSE(draws.empty());
      EXPECT_EQ(draws.back().result, vexel::control::kCannotDraw);
      // Shapes are counted from 0: the square is shape 0 and the triangle shape 1.
      EXPECT_NE(vexel::control::LastError().find("shape 1 at frame 10"), std::string::npos)
          << vexel::control::LastError();
    }
  }
}

#if !defined(_WIN32)
// Opening a FIFO for reading normally waits until somebody opens it for writing, so a module that
// simply opened the path would hang.
TEST_F(Hostile, AFifoIsRefusedAndTheWorkerGoesOn) {
  // The process id keeps parallel runs apart. A leftover of the same name is removed first,
  // because mkfifo fails on an existing path.
  const std::string path = testing::TempDir() + "vxm_hostile_fifo_" + std::to_string(::getpid()) + ".vxm";
  ::unlink(path.c_str());
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Runs on another thread so that this one can notice a hang after 10 seconds.
  auto opened = std::async(std::launch::async, [&] { return OpenResult(path); });
  if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "opening a FIFO blocked the worker";
    // Needed even after the failure is recorded: get() below would otherwise wait forever for the
    // blocked open.
    const int writer = ::open(path.c_str(), O_WRONLY);  // frees the blocked open
    if (writer >= 0) ::close(writer);
  }
  EXPECT_EQ(opened.get(), 5);
  ::unlink(path.c_str());
  EXPECT_NE(vexel::control::LastError().find("not a regular file"), std::string::npos);
  testsupport::TempMovie movie(SquareWith(""));
  EXPECT_EQ(OpenResult(movie.Path()), 0);  // the worker serves the next file
}
#endif

}  // namespace
