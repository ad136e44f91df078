/*
 * Takes movie files through the calls a host makes: open, describe, render, release, reopen and
 * close. Each test writes a temporary movie, sends requests through a HostFile and checks the
 * returned codes. What happened behind the codes is read from three records: the creates and open
 * handles counted by Kiln::File, the engine's journal of calls, and the suites' acquisitions and
 * statistics. Those records build up within a test, so some tests clear the journal or compare
 * against an earlier count. A file must be opened before it can be described, and the described
 * time base then decides which frame a time names.
 */
#include <cstring>

#include "ModuleFixture.h"
#include "kiln/File.h"
#include "support/LottieMovies.h"

namespace {

using namespace e2e;
using testsupport::MovingSquareLottie;
using testsupport::MovingSquareMovie;

TEST_F(Module, OpenAcquiresTheFourSuitesInOrderAndHandsOverTheFile) {
  TempMovie movie(MovingSquareMovie(40, 30));
  host::HostFile& file = OpenMovie(movie.Path(), false);
  // The whole list is compared, so a changed order, a different version or an additional
  // acquisition fails the test.
  EXPECT_EQ(suites->Acquisitions(), (std::vector<std::pair<std::string, std::int32_t>>{
                                        {"Tessaro TPix Creator 2 Suite", 3},
                                        {"Tessaro TPix Suite", 1},
                                        {"Tessaro TPix Cache Suite", 5},
                                        {"Tessaro Time Suite", 1}}));
  EXPECT_NE(file.Instance(), nullptr);
  EXPECT_NE(file.FileHandle(), -1);
  EXPECT_EQ(Kiln::File::LastCreate().disposition, 8u);
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(file.PreferredFrameSize(w, h), 0);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
}

TEST_F(Module, AccessModeOneOpensForReadingAndWriting) {
  TempMovie movie(MovingSquareMovie());
  // Only mode 1 asks for 3; modes 0 and 2 both give 1, so a larger mode number does not mean more
  // access. The same value is expected for access and for sharing.
  for (auto [mode, expected] : {std::pair<int, unsigned>{1, 3}, {0, 1}, {2, 1}}) {
    host::HostFile& file = OpenMovie(movie.Path(), false, mode);
    const auto call = Kiln::File::LastCreate();
    EXPECT_EQ(call.access, expected) << mode;
    EXPECT_EQ(call.share, expected) << mode;
    EXPECT_EQ(call.disposition, 8u);
    EXPECT_EQ(call.attributes, 0u);
    EXPECT_FALSE(call.inheritable);
    EXPECT_EQ(file.Close(), 0);
  }
}

TEST_F(Module, AFileThatCannotBeOpenedGivesTwoAndMinusOne) {
  TempMovie movie(MovingSquareMovie());
  host::HostFile file(*host, movie.Path(), 1);
  // Armed for a single create, so the failure lands on the open that follows and the later one is
  // not affected.
  Kiln::File::FailNextCreates(1);
  EXPECT_EQ(file.Open(), 2);
  EXPECT_EQ(file.FileHandle(), -1);
  EXPECT_EQ(file.Instance(), nullptr);  // the first open failed: the instance is gone
  EXPECT_EQ(vexel::control::LivePlayers(), 0);  // and with it the player it had loaded

  // A path with no movie gives 5, not the 2 of the refused create above, so the two failures stay
  // distinguishable.
  host::HostFile missing(*host, "/no/such/movie.vxm", 2);
  EXPECT_EQ(missing.Open(), 5);
  EXPECT_EQ(missing.Instance(), nullptr);
}

TEST_F(Module, DescribeFileWritesEveryField) {
  // A rate with at most two decimals is stated over 100 units a frame: 29.97 becomes 2997/100. A
  // finer one uses 1000 and is rounded, so 12.3456 becomes 12346/1000. A rate of 0 is described as
  // 2000/100, which is 20 frames a second. The single flag is set for 0 frames as well as for 1.
  struct Case {
    int frames;
    double rate;
    std::int32_t unitsPerSecond, unitsPerFrame;
    std::uint8_t single;
  } cases[] = {{7, 30, 3000, 100, 0},    {1, 24, 2400, 100, 1},       {0, 24, 2400, 100, 1},
               {2, 2.5, 250, 100, 0},    {3, 0.999, 999, 1000, 0},    {5, 0, 2000, 100, 0},
               {4, 29.97, 2997, 100, 0}, {6, 23.976, 23976, 1000, 0}, {9, 12.3456, 12346, 1000, 0}};
  for (const auto& c : cases) {
    TempMovie movie(MovingSquareMovie(64, 48, c.frames, c.rate));
    host::HostFile& file = OpenMovie(movie.Path(), false);
    FileDescriptionRecord record;
    // The filler makes a field that was never written show up as 0xEE, and proves below that the
    // host's own bytes are left alone. The instance has to be stored after this, or the fill would
    // overwrite it.
    std::memset(&record, 0xEE, sizeof record);
    record.privateData = file.Instance();
    ASSERT_EQ(host->Call(host::selector::kDescribeFile, nullptr, &record), 0);
    // The unary plus hands the macro a plain value instead of a reference to the field, and makes
    // byte-sized fields print as numbers.
    EXPECT_EQ(+record.flag0, 1);
    EXPECT_EQ(+record.flag1, 0);
    EXPECT_EQ(+record.frameWidth, 64);
    EXPECT_EQ(+record.frameHeight, 48);
    EXPECT_EQ(+record.depth, 32);
    EXPECT_EQ(+record.fileType, 0x56584D20u);
    EXPECT_EQ(+record.flag18, 0);
    EXPECT_EQ(+record.flag22, 1);
    EXPECT_EQ(+record.singleFrame31, c.single) << c.frames;
    EXPECT_EQ(+record.singleFrame32, c.single) << c.frames;
    EXPECT_EQ(+record.pixelAspectNum, 1);
    EXPECT_EQ(+record.pixelAspectDen, 1);
    EXPECT_EQ(+record.word54, 0u);
    EXPECT_EQ(+record.word70, 1u);
    EXPECT_EQ(+record.unitsPerSecond, c.unitsPerSecond) << c.rate;
    EXPECT_EQ(+record.unitsPerFrame, c.unitsPerFrame) << c.rate;
    // Duration counts units, not frames: 7 frames at 100 units give 700, and an empty movie gives
    // 0.
    EXPECT_EQ(+record.durationUnits, c.frames * c.unitsPerFrame) << c.rate;
    EXPECT_EQ(+record.privateData, file.Instance());
    EXPECT_EQ(+record.flag214, 0);
    EXPECT_EQ(+record.hostOwned10[0], 0xEE);  // the host's bytes stay
    EXPECT_EQ(+record.hostOwned174[0], 0xEE);
  }
}

TEST_F(Module, FramesByTimeFollowTheReportedTimeBase) {
  // 100 ticks a second at 30 frames a second: the reported base is 3000 units
  // a second, 100 a frame, so frame f begins at tick ceil(f × 10 ÷ 3).
  suites->SetTicksPerSecond(100);
  TempMovie thirty(MovingSquareMovie(4, 4, 11, 30));
  host::HostFile& file = OpenMovie(thirty.Path());
  std::int32_t shown = 0;
  // Tick 6 is 6 × 30 ÷ 100 = 1.8 frames in, so still frame 1, while tick 7 is at 2.1 and names
  // frame 2. Times outside the movie are held at its ends: -1 gives frame 0 and 1000000 gives 10,
  // the last of 11.
  for (auto [time, expected] : {std::pair<std::int64_t, int>{3, 0}, {4, 1}, {6, 1}, {7, 2}, {9, 2}, {10, 3},
                                {-1, 0}, {1000000, 10}}) {
    EXPECT_EQ(FrameShownAt(file, *suites, time, shown), expected) << time;
  }
}

// The first tick that names `frame`: a thousandth of a frame before its start,
// rounded up, ceil((1000 × frame - 1) × unitsPerFrame × ticks ÷ (1000 × unitsPerSecond)).
std::int64_t FirstTickNaming(const host::ClipInfo& clip, std::int32_t frame, std::int64_t ticksPerSecond) {
  // 64 bits would overflow: frame 199999 at 1000 units and 254016000000 ticks comes to about 5 ×
  // 10^22.
  const __int128 numerator = (__int128(1000) * frame - 1) * clip.unitsPerFrame * ticksPerSecond;
  const __int128 denominator = __int128(1000) * clip.unitsPerSecond;
  // Adding the denominator less one rounds the division up, which holds because the frames passed
  // in are above 0. For frame 2 at 3000/100 and 100 ticks, 19990000 ÷ 3000000 is 6.66, giving tick
  // 7.
  return std::int64_t((numerator + denominator - 1) / denominator);
}

TEST_F(Module, AHostThatTimesFramesByTheReportedBaseReceivesThoseFrames) {
  // Every tick rate here is higher than its frame rate, so each frame owns at least one tick. A
  // case with fewer ticks than frames would leave some frames without a time that names them.
  struct Case {
    double rate;
    std::int64_t ticksPerSecond;
  } cases[] = {{23.976, 254016000000}, {23.976, 1000}, {29.97, 254016000000}, {59.94, 90000}, {2.5, 7},
               {0.999, 254016000000}, {0, 254016000000}, {1000, 254016000000}, {30, 100}};
  const std::int32_t frames = 200000;
  for (const auto& c : cases) {
    suites->SetTicksPerSecond(c.ticksPerSecond);
    TempMovie movie(MovingSquareMovie(4, 4, frames, c.rate));
    host::HostFile& file = OpenMovie(movie.Path());
    const host::ClipInfo& clip = file.Clip();
    std::int32_t shown = 0;
    // Frame 1997 at 23.976 lies past 83 seconds, where a truncated rate drifts.
    for (std::int32_t frame : {1, 2, 1997, 1998, 2000, 99999, frames - 1}) {
      const std::int64_t first = clip.TimeOfFrame(frame, c.ticksPerSecond);
      const std::string name = std::to_string(c.rate) + " fps, " + std::to_string(c.ticksPerSecond) + " ticks, frame " +
                               std::to_string(frame);
      // The same tick is checked twice, once by the frame the module delivers and once by the
      // host's own arithmetic, so the two cannot drift apart unnoticed. At 2.5 frames a second and
      // 7 ticks, frame 1 owns ticks 3 to 5.
      EXPECT_EQ(FrameShownAt(file, *suites, first, shown), frame) << name << ", first tick";
      EXPECT_EQ(clip.FrameAtTime(first, c.ticksPerSecond), frame) << name;
      // The last frame has no successor to hand over to, so only its first tick is checked.
      if (frame + 1 < frames) {
        // A thousandth of a frame before the next frame's start already names it.
        const std::int64_t last = FirstTickNaming(clip, frame + 1, c.ticksPerSecond) - 1;
        EXPECT_EQ(FrameShownAt(file, *suites, last, shown), frame) << name << ", last tick";
        EXPECT_EQ(clip.FrameAtTime(last, c.ticksPerSecond), frame) << name << ", last tick";
        EXPECT_EQ(clip.FrameAtTime(last + 1, c.ticksPerSecond), frame + 1) << name << ", last tick";
        EXPECT_EQ(FrameShownAt(file, *suites, last + 1, shown), frame + 1) << name << ", next frame's first tick";
      }
    }
    // Emptied at the end of the pass, after the last use of the file and clip references.
    files.clear();
  }
}

// A rate the base cannot state is refused at open, in both dialects; the
// slowest rate it can state reaches every frame by time.
TEST_F(Module, RatesUnderOneHundredthAreRefusedAndOneHundredthReachesItsFrames) {
  const std::string slowest[] = {MovingSquareMovie(4, 4, 11, 0.005), MovingSquareMovie(4, 4, 11, 0.0099),
                                 MovingSquareLottie(4, 4, 0.009), MovingSquareLottie(4, 4, 0.0099)};
  for (const std::string& text : slowest) {
    TempMovie movie(text);
    host::HostFile file(*host, movie.Path(), 1);
    EXPECT_EQ(file.Open(), 5) << text.substr(0, 80);
    EXPECT_EQ(file.Instance(), nullptr);
    // Code 5 is also given for other failures, so the message is checked to show that the rate was
    // the reason.
    EXPECT_NE(vexel::control::LastError().find("between 0.01 and 1000"), std::string::npos)
        << vexel::control::LastError();
  }
  TempMovie movie(MovingSquareMovie(4, 4, 11, 0.01));
  host::HostFile& file = OpenMovie(movie.Path());
  // One unit a second and 100 units a frame: each frame lasts 100 seconds, so frame 5 begins at
  // 500 seconds.
  EXPECT_EQ(file.Clip().unitsPerSecond, 1);
  EXPECT_EQ(file.Clip().unitsPerFrame, 100);
  std::int32_t shown = 0;
  for (std::int32_t frame : {5, 10, 1}) {
    EXPECT_EQ(FrameShownAt(file, *suites, file.Clip().TimeOfFrame(frame, suites->TicksPerSecond()), shown), frame);
  }
}

TEST_F(Module, DescribeFileCreatesAnInstanceWhenTheRecordHasNone) {
  TempMovie movie(MovingSquareMovie());
  host::HostFile file(*host, movie.Path(), 1);
  EXPECT_EQ(file.Describe(), 5);  // never opened: no movie to describe
  ASSERT_NE(file.Instance(), nullptr);
  Picture d(4, 4);  // nor any frame to draw: the buffer stays as it was, the engine is not asked
  // Cleared after the describe, so the empty journal expected below speaks for the two render
  // calls alone.
  vexel::control::ClearJournal();
  EXPECT_EQ(file.RenderIntoBuffer(0, 100, d.Bytes(), d.rowBytes, 4, 4), 5);
  const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const std::int32_t rect[4] = {0, 0, 4, 4};
  EXPECT_EQ(file.RenderIntoBufferTransformed(0, 100, d.Bytes(), d.rowBytes, identity, rect), 5);
  EXPECT_EQ(d.At(0, 0), 0xDEADBEEFu);
  EXPECT_EQ(d.At(3, 3), 0xDEADBEEFu);
  EXPECT_TRUE(vexel::control::Journal().empty());
  EXPECT_EQ(file.Open(), 0);  // the same instance opens the file afterwards
  EXPECT_EQ(file.Describe(), 0);
  EXPECT_EQ(file.Close(), 0);
}

TEST_F(Module, ReleaseKeepsTheMovieAndAReopenLoadsNothing) {
  TempMovie movie(MovingSquareMovie(40, 30));
  host::HostFile& file = OpenMovie(movie.Path());
  vexel::control::ClearJournal();
  // Counted while this file is open, so open - 1 means its handle is closed, whatever else the
  // process holds.
  const long open = Kiln::File::OpenCount();
  EXPECT_EQ(file.Release(), 0);
  EXPECT_EQ(Kiln::File::OpenCount(), open - 1);
  EXPECT_EQ(file.Release(), 0);  // twice in a row
  EXPECT_EQ(file.Open(), 0);
  // Also shows that the second release closed nothing more: had it done so, the count would now be
  // one short.
  EXPECT_EQ(Kiln::File::OpenCount(), open);
  for (int round = 0; round < 3; ++round) {  // every release closes the file again
    EXPECT_EQ(file.Release(), 0);
    EXPECT_EQ(Kiln::File::OpenCount(), open - 1) << round;
    EXPECT_EQ(file.Open(), 0);
    EXPECT_EQ(Kiln::File::OpenCount(), open) << round;
  }
  // The journal was cleared after the first open, so a load during any of the reopens would be
  // seen here.
  EXPECT_EQ(vexel::control::Calls("VPW_LoadMovie").size(), 0u);
  std::int32_t w = 0, h = 0;
  file.PreferredFrameSize(w, h);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
}

TEST_F(Module, CloseDestroysThePlayerEvenWhenTheEngineRefusesOnce) {
  TempMovie movie(MovingSquareMovie());
  host::HostFile& plain = OpenMovie(movie.Path());
  EXPECT_EQ(plain.Close(), 0);
  EXPECT_EQ(vexel::control::Calls("VPW_Destroy").size(), 1u);

  // The journal is not cleared in between, so the counts run on: one destroy for the plain close,
  // then the refused attempt and the destructor's retry make three.
  host::HostFile& refused = OpenMovie(movie.Path());
  vexel::control::FailCall("VPW_Destroy");
  EXPECT_EQ(refused.Close(), 5);
  // The dispatcher deleted the instance, whose destructor tried again.
  EXPECT_EQ(vexel::control::Calls("VPW_Destroy").size(), 3u);
  EXPECT_EQ(vexel::control::LivePlayers(), 0);

  host::HostFile unopened(*host, movie.Path(), 9);
  unopened.Describe();  // an instance without a movie
  vexel::control::ClearJournal();
  EXPECT_EQ(unopened.Close(), 0);
  EXPECT_TRUE(vexel::control::Journal().empty());
  EXPECT_EQ(host->Call(host::selector::kCloseFile, nullptr, nullptr), 3);
}

TEST_F(Module, WithoutSuitesDescribeAndDeliveryFailCleanly) {
  suites->SetSuiteAccess(false);
  TempMovie movie(MovingSquareMovie());
  host::HostFile& file = OpenMovie(movie.Path(), false);
  EXPECT_EQ(file.Describe(), 5);
  TPixHandle frame = nullptr;
  EXPECT_EQ(file.RenderByTime(0, 40, 30, frame), 5);
  suites->SetSuiteAccess(true);
  suites->SetMissingSuite("Tessaro TPix Cache Suite");
  // With access restored and the file opened again, describing works although the cache suite is
  // missing; only delivering a frame still fails.
  EXPECT_EQ(file.Open(), 0);
  EXPECT_EQ(file.Describe(), 0);
  EXPECT_EQ(file.RenderByTime(0, 40, 30, frame), 5);
  // Neither failed render made a frame buffer, so there is none left to give back.
  EXPECT_EQ(suites->Stats().creations, 0);
}

}  // namespace
