// Every engine call and every host suite entry failing in turn, at every
// point of a file's life: each request answers its code, later requests work,
// and nothing is left behind.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "e2e/ModuleFixture.h"
#include "kiln/File.h"

namespace {

using namespace e2e;
using testsupport::MovingSquareMovie;

class Faults : public Module {
 protected:
  void SetUp() override {
    Module::SetUp();
    suites->SetTicksPerSecond(1000);
    movie = std::make_unique<TempMovie>(MovingSquareMovie(40, 30, 11, 10));
    openFiles = Kiln::File::OpenCount();
    Life(reference);
    suites->ClearCache();
  }

  using Pixels = std::vector<std::uint32_t>;

  // One file's life as a host lives it; answers every request's code and
  // keeps the pixels of each render that succeeded. A request the module
  // could not serve ends nothing but itself: a failed render is asked again
  // (after a new describe, should the time base be gone) and must then
  // succeed. A failed first open leaves the host no instance to go on with.
  std::vector<std::int32_t> Life(std::vector<Pixels>& frames) {
    std::vector<std::int32_t> codes;
    frames.clear();
    host::HostFile file(*host, movie->Path(), 3);
    codes.push_back(file.Open());
    if (codes.back() != 0) return codes;
    codes.push_back(file.Describe());
    auto render = [&](const std::function<std::int32_t(Pixels&)>& request) {
      Pixels pixels;
      std::int32_t code = request(pixels);
      codes.push_back(code);
      if (code != 0) code = request(pixels);
      if (code != 0 && file.Describe() == 0) code = request(pixels);
      EXPECT_EQ(code, 0) << "render " << frames.size() << " failed again";
      frames.push_back(code == 0 ? pixels : Pixels());
    };
    auto byTime = [&](std::int64_t time, int w, int h) {
      render([&, time, w, h](Pixels& out) {
        TPixHandle tpix = nullptr;
        const std::int32_t code = file.RenderByTime(time, w, h, tpix);
        if (code == 0) {
          const host::TPix* t = host::HostSuites::Of(tpix);
          out = Picture::Copy(t->Row(0), w, h, t->rowBytes).pixels;
        }
        suites->Release(tpix);
        return code;
      });
    };
    for (auto [w, h] : {std::pair<int, int>{40, 30}, {20, 15}}) {
      for (int frame : {0, 3, 3}) byTime(frame * 100 + 50, w, h);
    }
    render([&](Pixels& out) {
      Picture d(40, 30);
      const std::int32_t code = file.RenderIntoBuffer(500, 100, d.Bytes(), d.rowBytes, 40, 30);
      out = d.pixels;
      return code;
    });
    render([&](Pixels& out) {
      Picture d(30, 20);
      const float transform[3][3] = {{2, 0, 0}, {0, 2, 0}, {2, 3, 1}};
      const std::int32_t rect[4] = {0, 0, 30, 20};
      const std::int32_t code = file.RenderIntoBufferTransformed(500, 100, d.Bytes(), d.rowBytes, transform, rect);
      out = d.pixels;
      return code;
    });
    byTime(550, 40, 30);  // the frame the transform render just showed, by time
    codes.push_back(file.Release());
    codes.push_back(file.Open());
    byTime(750, 40, 30);
    codes.push_back(file.Close());
    return codes;
  }
  std::vector<std::int32_t> Life() {
    std::vector<Pixels> frames;
    return Life(frames);
  }

  // Every render of a faulty life that succeeded shows what a clean life's does.
  void ExpectReferencePixels(const std::vector<Pixels>& frames, const std::string& fault) {
    if (frames.empty()) return;  // the first open failed
    ASSERT_EQ(frames.size(), reference.size()) << fault;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (frames[i].empty()) continue;
      EXPECT_TRUE(frames[i] == reference[i]) << fault << ": render " << i << " shows another picture";
    }
  }

  // After a faulty life: no player, buffer or file is left, and a clean life works.
  void ExpectCleanAfter(const std::string& fault) {
    vexel::control::ClearFailures();
    suites->ClearFailures();
    suites->ClearCache();
    EXPECT_EQ(vexel::control::LivePlayers(), 0) << fault;
    EXPECT_EQ(suites->LiveBuffers(), 0) << fault;
    EXPECT_EQ(Kiln::File::OpenCount(), openFiles) << fault;
    const auto codes = Life();
    EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](std::int32_t c) { return c == 0; })) << "after " << fault;
    suites->ClearCache();
  }

  static void ExpectOnlyFailureCodes(const std::vector<std::int32_t>& codes, const std::string& fault) {
    for (std::int32_t code : codes) EXPECT_TRUE(code == 0 || code == 5) << fault << " gave " << code;
  }

  std::unique_ptr<TempMovie> movie;
  long openFiles = 0;
  std::vector<Pixels> reference;  // a clean life's renders
};

TEST_F(Faults, EveryEngineCallFailingAtEveryPoint) {
  const char* calls[] = {"VPW_NewWithCallbacks", "VPW_SetTransparentBackground", "VPW_SetQuality", "VPW_LoadMovie",
                         "VPW_StopPlay", "VPW_Suspend", "VPW_GetMovieBounds", "VPW_SetBitmap", "VPW_FreeBuffer",
                         "VPW_GotoFrame", "VPW_DrawScreen", "VPW_SetCamera", "VPW_Destroy"};
  int injected = 0;
  for (const char* call : calls) {
    int hits = 0;
    for (int skip = 0;; ++skip) {
      vexel::control::ClearJournal();
      vexel::control::FailCall(call, 99, skip, 1);
      std::vector<Pixels> frames;
      const auto codes = Life(frames);
      const auto made = vexel::control::Calls(call);
      const bool hit = std::any_of(made.begin(), made.end(), [](const auto& c) { return c.result == 99; });
      const std::string fault = std::string(call) + " #" + std::to_string(skip);
      ExpectOnlyFailureCodes(codes, fault);
      ExpectReferencePixels(frames, fault);
      ExpectCleanAfter(fault);
      if (!hit) break;
      ++hits;
    }
    EXPECT_GT(hits, 0) << call << " was never reached";
    injected += hits;
  }
  std::printf("faults: %d engine failures injected\n", injected);
}

TEST_F(Faults, EveryHostSuiteEntryFailingAtEveryPoint) {
  const host::Entry entries[] = {host::Entry::kCreate, host::Entry::kPixelAddress, host::Entry::kQuery,
                                 host::Entry::kRowBytes, host::Entry::kLookup, host::Entry::kInsert,
                                 host::Entry::kTicksPerSecond};
  int injected = 0;
  for (host::Entry entry : entries) {
    int hits = 0;
    for (int skip = 0;; ++skip) {
      const long before = suites->ForcedFailures();
      suites->FailEntry(entry, 1, skip);
      std::vector<Pixels> frames;
      const auto codes = Life(frames);
      const bool hit = suites->ForcedFailures() > before;
      const std::string fault = "entry " + std::to_string(int(entry)) + " #" + std::to_string(skip);
      ExpectOnlyFailureCodes(codes, fault);
      ExpectReferencePixels(frames, fault);
      ExpectCleanAfter(fault);
      if (!hit) break;
      ++hits;
    }
    EXPECT_GT(hits, 0) << "entry " << int(entry) << " was never reached";
    injected += hits;
  }
  std::printf("faults: %d host suite failures injected\n", injected);
}

TEST_F(Faults, FileOpenFailingOnFirstOpenAndOnReopen) {
  for (int skip : {0, 1}) {
    host::HostFile file(*host, movie->Path(), 4);
    if (skip == 1) {
      ASSERT_EQ(file.Open(), 0);
      ASSERT_EQ(file.Release(), 0);
    }
    Kiln::File::FailNextCreates(1);
    EXPECT_EQ(file.Open(), 2);
    EXPECT_EQ(file.FileHandle(), -1);
    if (skip == 1) {
      EXPECT_EQ(file.Open(), 0);  // the instance stayed and the next open works
      EXPECT_EQ(file.Close(), 0);
    }
    ExpectCleanAfter("file open #" + std::to_string(skip));
  }
}

}  // namespace
