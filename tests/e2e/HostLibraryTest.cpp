// The stand-in host library on its own: its time arithmetic, the frame
// buffers it makes and the way it asks for a frame of a given size.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/FrameCache.h"
#include "host/HostSuites.h"
#include "host/ImporterHost.h"
#include "host/RenderPath.h"

namespace {

// A clip whose time base is not set (a file not described yet) or not usable:
// every time and frame is 0, never a division by zero.
TEST(ClipInfo, AnUnsetOrUnusableTimeBaseGivesZero) {
  struct Case {
    std::int32_t unitsPerSecond, unitsPerFrame;
    std::int64_t ticksPerSecond;
  } cases[] = {
      {0, 0, 0},      {0, 100, 254016000000}, {2400, 0, 254016000000}, {2400, 100, 0},
      {-2400, 100, 1000}, {2400, -100, 1000},     {2400, 100, -1000},
  };
  for (const Case& c : cases) {
    host::ClipInfo clip;
    clip.unitsPerSecond = c.unitsPerSecond;
    clip.unitsPerFrame = c.unitsPerFrame;
    EXPECT_EQ(clip.TimeOfFrame(7, c.ticksPerSecond), 0) << c.unitsPerSecond << " " << c.unitsPerFrame << " " << c.ticksPerSecond;
    EXPECT_EQ(clip.FrameAtTime(123456, c.ticksPerSecond), 0)
        << c.unitsPerSecond << " " << c.unitsPerFrame << " " << c.ticksPerSecond;
  }
  // A usable one, for contrast: frame 7 at 24 a second starts at 7/24 s.
  host::ClipInfo clip;
  clip.unitsPerSecond = 2400;
  clip.unitsPerFrame = 100;
  EXPECT_EQ(clip.TimeOfFrame(7, 24000), 7000);
  EXPECT_EQ(clip.FrameAtTime(7000, 24000), 7);
}

// A frame starts at the first tick not before it; a time names the frame it
// falls in, a thousandth of a frame early counting as the next; both round
// toward minus infinity before 0 and hold at their type's ends.
TEST(ClipInfo, TimesAndFramesRoundAndHoldAtTheEnds) {
  struct Case {
    std::int32_t unitsPerSecond, unitsPerFrame;
    std::int64_t ticksPerSecond;
    std::int32_t frame;
    std::int64_t time;  // TimeOfFrame(frame)
  } const toTime[] = {
      {2400, 100, 24000, 0, 0},       {2400, 100, 24000, 7, 7000},    {2400, 100, 24000, -1, -1000},
      {3, 1, 1000, 1, 334},           {3, 1, 1000, 2, 667},           {3, 1, 1000, 3, 1000},
      {3, 1, 1000, -1, -333},         {3, 1, 1000, -2, -666},
      {1, INT32_MAX, INT64_MAX, INT32_MAX, INT64_MAX},                  {1, INT32_MAX, INT64_MAX, INT32_MIN, INT64_MIN},
      {1, 1, INT64_MAX, 1, INT64_MAX},                                  {1, 1, INT64_MAX, -1, -INT64_MAX},
  };
  for (const Case& c : toTime) {
    host::ClipInfo clip;
    clip.unitsPerSecond = c.unitsPerSecond;
    clip.unitsPerFrame = c.unitsPerFrame;
    EXPECT_EQ(clip.TimeOfFrame(c.frame, c.ticksPerSecond), c.time)
        << c.unitsPerSecond << "/" << c.unitsPerFrame << " at " << c.ticksPerSecond << ", frame " << c.frame;
  }
  const Case toFrame[] = {
      // 24 a second at 24000 ticks: a frame is 1000 ticks, its thousandth 1 tick.
      {2400, 100, 24000, 0, 0},        {2400, 100, 24000, 0, 998},     {2400, 100, 24000, 1, 999},
      {2400, 100, 24000, 7, 7000},     {2400, 100, 24000, 0, -1},      {2400, 100, 24000, -1, -1000},
      {2400, 100, 24000, -1, -1001},   {2400, 100, 24000, -2, -1002},
      {INT32_MAX, 1, 1, INT32_MAX, INT64_MAX},                          {INT32_MAX, 1, 1, INT32_MIN, INT64_MIN},
      {1, 1, 1, INT32_MAX, INT32_MAX}, {1, 1, 1, INT32_MIN, INT32_MIN},
  };
  for (const Case& c : toFrame) {
    host::ClipInfo clip;
    clip.unitsPerSecond = c.unitsPerSecond;
    clip.unitsPerFrame = c.unitsPerFrame;
    EXPECT_EQ(clip.FrameAtTime(c.time, c.ticksPerSecond), c.frame)
        << c.unitsPerSecond << "/" << c.unitsPerFrame << " at " << c.ticksPerSecond << ", time " << c.time;
  }
}

// The host makes frame buffers of 1 to 32768 pixels a side, of the size asked.
TEST(HostSuites, FrameBuffersAreMadeUpTo32768PixelsASide) {
  host::HostSuites suites;
  struct Case {
    std::int32_t width, height;
    bool made;
  } cases[] = {
      {32768, 1, true}, {1, 32768, true}, {1, 1, true},      {32769, 1, false},
      {1, 32769, false}, {0, 1, false},   {1, 0, false},     {-1, 1, false},
  };
  for (const Case& c : cases) {
    TPixHandle tpix = nullptr;
    const std::int32_t code = host::HostSuites::CreateTPix(&tpix, 2, 0x61726762, c.width, c.height, false, 0, 1, 1);
    EXPECT_EQ(code == 0, c.made) << c.width << " x " << c.height;
    EXPECT_EQ(tpix != nullptr, c.made) << c.width << " x " << c.height;
    if (!tpix) continue;
    EXPECT_EQ(host::HostSuites::Of(tpix)->width, c.width);
    EXPECT_EQ(host::HostSuites::Of(tpix)->height, c.height);
    EXPECT_GE(host::HostSuites::Of(tpix)->rowBytes, c.width * 4);
    suites.Release(tpix);
  }
  EXPECT_EQ(suites.LiveBuffers(), 0);
}

// Rows are padded to a multiple of 32 bytes, so an importer that takes the
// row as width × 4 writes in the wrong place; the suites tell it the padding.
TEST(HostSuites, RowsArePaddedTo32BytesAndReportedSo) {
  host::HostSuites suites;
  const std::pair<std::int32_t, std::int32_t> rows[] = {{1, 32}, {8, 32}, {9, 64}, {17, 96}, {32768, 131072}};
  for (const auto& [width, rowBytes] : rows) {
    TPixHandle tpix = nullptr;
    ASSERT_EQ(host::HostSuites::CreateTPix(&tpix, 2, 0x61726762, width, 3, false, 0, 1, 1), 0);
    std::int32_t reported = 0;
    EXPECT_EQ(host::HostSuites::GetRowBytes(tpix, &reported), 0);
    EXPECT_EQ(reported, rowBytes) << width;
    std::int32_t record[4] = {};
    EXPECT_EQ(host::HostSuites::QueryTPix(tpix, record), 0);
    EXPECT_EQ(record[0], width);
    EXPECT_EQ(record[1], 3);
    EXPECT_EQ(std::uint32_t(record[2]), 0x61726762u);
    EXPECT_EQ(record[3], rowBytes) << width;
    std::uint8_t* pixels = nullptr;
    EXPECT_EQ(host::HostSuites::GetPixelAddress(tpix, 2, &pixels), 0);
    EXPECT_EQ(pixels, host::HostSuites::Of(tpix)->Pixels());
    EXPECT_EQ(host::HostSuites::Of(tpix)->storage.size(), std::size_t(rowBytes) * 3);
    suites.Release(tpix);
  }
}

// Every entry refuses (-1, nothing written) what it cannot use: no place for
// its answer, no buffer, a plane other than the one a 32-bit buffer has, a
// kind of buffer the host does not make, no sizes to look up.
TEST(HostSuites, EntriesRefuseWhatTheyCannotUse) {
  host::HostSuites suites;
  suites.SetTicksPerSecond(254016000000);
  std::int64_t ticks = 0;
  EXPECT_EQ(host::HostSuites::GetTicksPerSecondEntry(&ticks), 0);
  EXPECT_EQ(ticks, 254016000000);
  EXPECT_EQ(host::HostSuites::GetTicksPerSecondEntry(nullptr), -1);

  TPixHandle tpix = nullptr;
  EXPECT_EQ(host::HostSuites::CreateTPix(nullptr, 2, 0x61726762, 4, 4, false, 0, 1, 1), -1);
  struct Made {
    std::int32_t kind;
    bool cleared;
    std::int32_t fieldOrder, aspectNum, aspectDen;
  } const refused[] = {{1, false, 0, 1, 1}, {3, false, 0, 1, 1}, {2, true, 0, 1, 1},
                       {2, false, 1, 1, 1}, {2, false, 0, 0, 1}, {2, false, 0, 1, 0}};
  for (const Made& m : refused) {
    TPixHandle none = reinterpret_cast<TPixHandle>(&ticks);
    EXPECT_EQ(host::HostSuites::CreateTPix(&none, m.kind, 0x61726762, 4, 4, m.cleared, m.fieldOrder, m.aspectNum,
                                           m.aspectDen),
              -1)
        << m.kind << " " << m.cleared << " " << m.fieldOrder << " " << m.aspectNum << "/" << m.aspectDen;
    EXPECT_EQ(none, nullptr);
  }
  ASSERT_EQ(host::HostSuites::CreateTPix(&tpix, 2, 0x61726762, 4, 4, false, 0, 3, 2), 0);
  EXPECT_EQ(host::HostSuites::Of(tpix)->aspectNum, 3);
  EXPECT_EQ(host::HostSuites::Of(tpix)->aspectDen, 2);

  std::uint8_t* pixels = nullptr;
  std::int32_t rowBytes = 0, record[4] = {};
  for (const std::int32_t plane : {0, 1, 3}) EXPECT_EQ(host::HostSuites::GetPixelAddress(tpix, plane, &pixels), -1);
  EXPECT_EQ(host::HostSuites::GetPixelAddress(nullptr, 2, &pixels), -1);
  EXPECT_EQ(host::HostSuites::GetPixelAddress(tpix, 2, nullptr), -1);
  EXPECT_EQ(pixels, nullptr);
  EXPECT_EQ(host::HostSuites::QueryTPix(nullptr, record), -1);
  EXPECT_EQ(host::HostSuites::QueryTPix(tpix, nullptr), -1);
  EXPECT_EQ(host::HostSuites::GetRowBytes(nullptr, &rowBytes), -1);
  EXPECT_EQ(host::HostSuites::GetRowBytes(tpix, nullptr), -1);
  EXPECT_EQ(rowBytes, 0);
  EXPECT_EQ(host::HostSuites::CacheInsert(1, 0, nullptr, 0, 0, 0), -1);

  ASSERT_EQ(host::HostSuites::CacheInsert(1, 0, tpix, 5, 0, 0), 0);
  const FrameFormat format{4, 4, 0x61726762};
  TPixHandle found = nullptr;
  EXPECT_EQ(host::HostSuites::CacheLookup(1, 0, 5, 0, &format, &found, 0, 0), -1);
  EXPECT_EQ(host::HostSuites::CacheLookup(1, 0, 5, 1, nullptr, &found, 0, 0), -1);
  EXPECT_EQ(host::HostSuites::CacheLookup(1, 0, 5, 1, &format, nullptr, 0, 0), -1);
  // Another file, stream, frame or size misses; the second of two sizes asked for hits.
  const FrameFormat other{4, 5, 0x61726762}, both[2] = {other, format};
  EXPECT_EQ(host::HostSuites::CacheLookup(2, 0, 5, 1, &format, &found, 0, 0), -1);
  EXPECT_EQ(host::HostSuites::CacheLookup(1, 1, 5, 1, &format, &found, 0, 0), -1);
  EXPECT_EQ(host::HostSuites::CacheLookup(1, 0, 6, 1, &format, &found, 0, 0), -1);
  EXPECT_EQ(host::HostSuites::CacheLookup(1, 0, 5, 1, &other, &found, 0, 0), -1);
  EXPECT_EQ(host::HostSuites::CacheLookup(1, 0, 5, 1, both, &found, 0, 0), -1);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(host::HostSuites::CacheLookup(1, 0, 5, 2, both, &found, 0, 0), 0);
  EXPECT_EQ(found, tpix);
  suites.Release(found);
  found = nullptr;
  EXPECT_EQ(host::HostSuites::CacheLookup(1, 0, 5, 1, &format, &found, 0, 0), 0);
  EXPECT_EQ(found, tpix);
  suites.Release(found);
  suites.Release(tpix);

  const void* table = &ticks;
  EXPECT_EQ(host::HostSuites::AcquireSuite(nullptr, 1, &table), -1);
  EXPECT_EQ(host::HostSuites::AcquireSuite(kTimeSuiteName, kTimeSuiteVersion, nullptr), -1);
  const std::pair<const char*, std::int32_t> suitesKnown[] = {{kTPixCreatorSuiteName, kTPixCreatorSuiteVersion},
                                                               {kTPixSuiteName, kTPixSuiteVersion},
                                                               {kTPixCacheSuiteName, kTPixCacheSuiteVersion},
                                                               {kTimeSuiteName, kTimeSuiteVersion}};
  for (const auto& [name, version] : suitesKnown) {
    for (const std::int32_t wrong : {version - 1, version + 1}) {
      table = &ticks;
      EXPECT_EQ(host::HostSuites::AcquireSuite(name, wrong, &table), -1) << name << " " << wrong;
      EXPECT_EQ(table, nullptr) << name << " " << wrong;
    }
    EXPECT_EQ(host::HostSuites::AcquireSuite("Some Other Suite", version, &table), -1) << version;
    EXPECT_EQ(host::HostSuites::AcquireSuite(name, version, &table), 0) << name;
    for (const auto& [other, otherVersion] : suitesKnown) {
      const void* second = nullptr;
      EXPECT_EQ(host::HostSuites::AcquireSuite(other, otherVersion, &second), 0) << other;
      EXPECT_EQ(table == second, std::string(name) == other) << name << " and " << other << ": one table each";
    }
  }
  EXPECT_EQ(host::HostSuites::AcquireSuite(kTimeSuiteName, kTimeSuiteVersion + 1, &table), -1);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(host::HostSuites::AcquireSuite(kTimeSuiteName, kTimeSuiteVersion, &table), 0);
  EXPECT_NE(table, nullptr);
}

// The frame cache keeps what fits its budget, lets the least recently used go
// first, gives every buffer back exactly once, and keeps the newest entry even
// when that one alone is over the budget.
TEST(FrameCache, KeepsTheBudgetLeastRecentlyUsedOutFirst) {
  std::vector<int> released;
  int buffers[6] = {0, 1, 2, 3, 4, 5};
  const auto key = [](std::int32_t frame) { return host::CacheKey{1, 0, frame, 4, 4, 0x61726762}; };
  {
    host::FrameCache cache(300, [&](void* b) { released.push_back(*static_cast<int*>(b)); });
    cache.Insert(key(0), &buffers[0], 100);
    cache.Insert(key(1), &buffers[1], 100);
    cache.Insert(key(2), &buffers[2], 100);  // exactly the budget: all stay
    EXPECT_EQ(cache.Entries(), 3u);
    EXPECT_EQ(cache.Bytes(), 300u);
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(cache.Find(key(0)), &buffers[0]);  // now the most recently used
    cache.Insert(key(3), &buffers[3], 100);      // over: frame 1, the least recently used, goes
    EXPECT_EQ(released, std::vector<int>{1});
    EXPECT_EQ(cache.Find(key(1)), nullptr);
    EXPECT_EQ(cache.Find(key(2)), &buffers[2]);
    EXPECT_EQ(cache.Bytes(), 300u);
    cache.Insert(key(2), &buffers[4], 50);  // the same key again: the older buffer goes
    EXPECT_EQ(released, (std::vector<int>{1, 2}));
    EXPECT_EQ(cache.Find(key(2)), &buffers[4]);
    EXPECT_EQ(cache.Entries(), 3u);
    EXPECT_EQ(cache.Bytes(), 250u);
    EXPECT_EQ(cache.Find(host::CacheKey{1, 0, 2, 4, 5, 0x61726762}), nullptr);  // another size
    cache.SetBudget(120);  // frames 0 and 3 go, least recently used first; frame 2 (50) fits
    EXPECT_EQ(released, (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(cache.Entries(), 1u);
    EXPECT_EQ(cache.Budget(), 120u);
    cache.SetBudget(10);  // the newest stays, alone over the budget
    EXPECT_EQ(cache.Entries(), 1u);
    EXPECT_EQ(cache.Bytes(), 50u);
    cache.Insert(key(5), &buffers[5], 500);  // a new one alone over: it stays, the other goes
    EXPECT_EQ(released, (std::vector<int>{1, 2, 0, 3, 4}));
    EXPECT_EQ(cache.Find(key(5)), &buffers[5]);
    cache.Clear();
    EXPECT_EQ(released, (std::vector<int>{1, 2, 0, 3, 4, 5}));
    EXPECT_EQ(cache.Entries(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
    cache.Insert(key(0), &buffers[0], 10);
  }
  EXPECT_EQ(released, (std::vector<int>{1, 2, 0, 3, 4, 5, 0})) << "the cache's end gives back what it holds";
}

// vxm's rule (a cache that also serves smaller sizes) and the MLT producer's
// (the cache at the movie's size only, and only with a budget), for a
// 320 x 240 movie: at its size, smaller, larger and larger one way only.
TEST(RenderPath, TheCacheServesWhereTheRuleSaysAndOtherSizesAreDrawnAtTheirSize) {
  using host::RenderPath;
  host::ClipInfo clip;
  clip.width = 320;
  clip.height = 240;
  const host::RenderRule vxm{true, true}, meltCached{true, false}, meltUncached{false, false};
  struct Case {
    std::int32_t width, height;
    RenderPath vxm, meltCached, meltUncached;
  } cases[] = {
      {320, 240, RenderPath::kByTime, RenderPath::kByTime, RenderPath::kIntoBuffer},
      {160, 120, RenderPath::kByTime, RenderPath::kTransformed, RenderPath::kTransformed},
      {320, 120, RenderPath::kByTime, RenderPath::kTransformed, RenderPath::kTransformed},
      {640, 480, RenderPath::kTransformed, RenderPath::kTransformed, RenderPath::kTransformed},
      {321, 240, RenderPath::kTransformed, RenderPath::kTransformed, RenderPath::kTransformed},
      {320, 241, RenderPath::kTransformed, RenderPath::kTransformed, RenderPath::kTransformed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::ChooseRenderPath(clip, c.width, c.height, vxm), c.vxm) << c.width << "x" << c.height;
    EXPECT_EQ(host::ChooseRenderPath(clip, c.width, c.height, meltCached), c.meltCached) << c.width << "x" << c.height;
    EXPECT_EQ(host::ChooseRenderPath(clip, c.width, c.height, meltUncached), c.meltUncached)
        << c.width << "x" << c.height;
  }
  const host::StageScale scale(clip, 640, 120);
  EXPECT_FLOAT_EQ(scale.matrix[0][0], 2.0f);
  EXPECT_FLOAT_EQ(scale.matrix[1][1], 0.5f);
  EXPECT_EQ(scale.matrix[2][2], 1.0f);
  EXPECT_EQ(scale.rect[2], 640);
  EXPECT_EQ(scale.rect[3], 120);
}

}  // namespace
