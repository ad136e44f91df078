// Bad movies and bad requests: every one answers a result code, and nothing
// crashes, hangs or is left behind.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "e2e/ModuleFixture.h"

namespace {

using namespace e2e;
using testsupport::MovingSquareMovie;

// Adds nothing of its own: it gives these tests their own suite name while they use the shared
// fixture's host, suites and OpenMovie.
class BadInput : public Module {};

TEST_F(BadInput, EveryBadMovieInTheCorpusFailsToOpen) {
  int tried = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VXM_BAD_MOVIES)) {
    host::HostFile file(*host, entry.path().string(), 1);
    EXPECT_EQ(file.Open(), 5) << entry.path();
    // A failed open must also leave no instance behind, or the host would hold something it does
    // not know to close.
    EXPECT_EQ(file.Instance(), nullptr) << entry.path();
    ++tried;
  }
  // Movies too large to keep in the corpus, made here.
  const std::string header = R"({"format":"vxm","version":1,"width":10,"height":10,"frameRate":1,"frameCount":1,)";
  // Each text strains something different: 100000 balanced nested arrays, 200000 objects opened
  // and never closed, a title of 73400320 characters, and a path of 1100000 line commands. The
  // path text is only about 11 million characters, far shorter than the title, so what stands out
  // there is the number of commands.
  const std::string generated[] = {
      std::string(100000, '[') + std::string(100000, ']'),
      header + R"("shapes":[)" + std::string(200000, '{') + "]}",
      header + R"("title":")" + std::string(70u << 20, 'x') + R"("})",
      header + R"("shapes":[{"type":"path","fill":"#ffffff","keyframes":[{"frame":0}],"commands":[)" +
          [] {
            std::string many;
            // Each element ends in a comma and the closing Z command follows the last one, so the
            // list stays well formed and is not refused for its syntax.
            for (int i = 0; i < 1100000; ++i) many += R"(["L",1,1],)";
            return many;
          }() +
          R"(["Z"]]}]})",
  };
  for (const std::string& text : generated) {
    TempMovie movie(text, "generated");
    host::HostFile file(*host, movie.Path(), 2);
    // Shows only the first 80 characters on failure, since one of these texts is 70 MiB long.
    EXPECT_EQ(file.Open(), 5) << text.substr(0, 80);
    ++tried;
  }
  std::printf("bad input: %d bad movies tried\n", tried);
  // Four movies are generated above, so this asks for at least six from the corpus and catches a
  // directory that is empty or nearly so.
  EXPECT_GE(tried, 10);
  // The files have gone out of scope by now, so a player still alive would be one that a failed
  // open left behind.
  EXPECT_EQ(vexel::control::LivePlayers(), 0);
}

TEST_F(BadInput, BadRequestsAnswerCodes) {
  TempMovie movie(MovingSquareMovie(40, 30, 11, 10));
  host::HostFile& file = OpenMovie(movie.Path());
  void* instance = file.Instance();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::uint32_t pixels[64 * 64] = {};

  // A request that is valid as it stands; each case changes a copy, so its answer comes from that
  // change alone.
  RenderIntoBufferRecord intoBuffer{};
  intoBuffer.privateData = instance;
  intoBuffer.destPixels = reinterpret_cast<std::uint8_t*>(pixels);
  // 64 pixels of 4 bytes each make 256 bytes, so the rows fill the pixel array exactly with no
  // padding.
  intoBuffer.destRowBytes = 256;
  intoBuffer.destWidth = 64;
  intoBuffer.destHeight = 64;
  intoBuffer.unitsPerFrame = 100;
  auto into = [&](auto change) {
    // Copied for every call, so one case's damage does not carry over into the next.
    RenderIntoBufferRecord r = intoBuffer;
    change(r);
    return host->Call(host::selector::kRenderIntoBuffer, nullptr, &r);
  };
  RenderByTimeRecord byTime{};
  byTime.privateData = instance;
  void* slot = nullptr;
  byTime.frameSlot = &slot;
  // The same 40 by 30 size as the movie, so the unchanged request asks for a frame the file can
  // give.
  const HostFrameFormat formats[1] = {{40, 30}};
  byTime.formats = formats;
  byTime.formatCount = 1;
  auto time = [&](auto change) {
    RenderByTimeRecord r = byTime;
    change(r);
    const std::int32_t code = host->Call(host::selector::kRenderByTime, nullptr, &r);
    // The cases share this slot. A frame made by one of them is released and the slot cleared
    // here, so the next case starts empty and no frame is released twice.
    suites->Release(static_cast<TPixHandle>(slot));
    slot = nullptr;
    return code;
  };

  // The requests are stored as callables and run only in the loop below, in table order, against
  // the one open file. The answers differ by kind: a missing record gives 5, an unknown selector
  // or a format count of zero or less gives 3, and extreme times or positions still give 0.
  struct Case {
    const char* name;
    std::function<std::int32_t()> request;
    std::int32_t expected;
  } cases[] = {
      {"initialise without a record", [&] { return host->Call(0, nullptr, nullptr); }, 5},
      {"describe format without a record", [&] { return host->Call(14, nullptr, nullptr); }, 5},
      {"describe format index 7", [&] { FormatRecord r{}; return host->Call(14, reinterpret_cast<void*>(7), &r); }, 301},
      {"describe file without a record", [&] { return host->Call(37, nullptr, nullptr); }, 5},
      {"open without a record", [&] { return host->Call(39, nullptr, nullptr); }, 5},
      {"open without a path", [&] { OpenRecord r{}; return host->Call(39, nullptr, &r); }, 5},
      {"preferred size without a record", [&] { return host->Call(45, nullptr, nullptr); }, 5},
      {"pixel format without a record", [&] { return host->Call(27, nullptr, nullptr); }, 5},
      {"render by time without a record", [&] { return host->Call(47, nullptr, nullptr); }, 5},
      {"render into buffer without a record", [&] { return host->Call(5, nullptr, nullptr); }, 5},
      {"release without an instance", [&] { return host->Call(8, nullptr, nullptr); }, 5},
      {"close without an instance", [&] { return host->Call(9, nullptr, nullptr); }, 3},
      {"unknown selector 4000", [&] { return host->Call(4000, nullptr, nullptr); }, 3},
      {"unknown selector -77", [&] { return host->Call(-77, nullptr, nullptr); }, 3},
      {"time at the far end", [&] { return time([](auto& r) { r.time = INT64_MAX; }); }, 0},
      {"time at the far start", [&] { return time([](auto& r) { r.time = INT64_MIN; }); }, 0},
      {"no formats", [&] { return time([](auto& r) { r.formatCount = 0; }); }, 3},
      {"negative format count", [&] { return time([](auto& r) { r.formatCount = -4; }); }, 3},
      {"null formats", [&] { return time([](auto& r) { r.formats = nullptr; }); }, 5},
      {"zero-sized frame", [&] { static const HostFrameFormat z[1] = {{0, 0}}; return time([](auto& r) { r.formats = z; }); }, 5},
      {"negative frame", [&] { static const HostFrameFormat n[1] = {{-40, 30}}; return time([](auto& r) { r.formats = n; }); }, 5},
      {"frame of no height", [&] { static const HostFrameFormat n[1] = {{40, 0}}; return time([](auto& r) { r.formats = n; }); }, 5},
      {"huge frame", [&] { static const HostFrameFormat h[1] = {{1 << 30, 1 << 30}}; return time([](auto& r) { r.formats = h; }); }, 5},
      {"no frame slot", [&] { return time([](auto& r) { r.frameSlot = nullptr; }); }, 5},
      {"position far out", [&] { return into([](auto& r) { r.position = INT32_MAX; }); }, 0},
      {"position and units at the limits", [&] { return into([](auto& r) { r.position = INT32_MIN; r.unitsPerFrame = -1; }); }, 0},
      {"zero units per frame", [&] { return into([](auto& r) { r.unitsPerFrame = 0; }); }, 0},
      {"no destination", [&] { return into([](auto& r) { r.destPixels = nullptr; }); }, 5},
      {"zero width", [&] { return into([](auto& r) { r.destWidth = 0; }); }, 5},
      {"negative height", [&] { return into([](auto& r) { r.destHeight = -3; }); }, 5},
      {"negative row bytes", [&] { return into([](auto& r) { r.destRowBytes = -256; }); }, 5},
      {"transform with NaN and infinities", [&] { return into([&](auto& r) {
         r.useTransform = 1;
         // Unusable numbers in the matrix are no ground for refusal: this case answers 0, whereas
         // a bad rectangle answers 5.
         const float bad[9] = {nan, 0, 0, 0, inf, 0, -inf, nan, 1};
         std::memcpy(r.transform, bad, sizeof bad);
         // Read as left, top, right, bottom, this covers the 64 by 64 buffer exactly, which leaves
         // the matrix as the only odd input. A right edge of 65, as in a later case, would need
         // 260 bytes in a row of 256.
         const std::int32_t rect[4] = {0, 0, 64, 64};
         std::memcpy(r.destRect, rect, sizeof rect);
       }); }, 0},
      {"transform with huge values", [&] { return into([&](auto& r) {
         r.useTransform = 1;
         // These values are finite, but a product of two of them, 1e60, is beyond a float's
         // largest value of about 3.4e38, so float arithmetic on them can still reach infinity.
         const float big[9] = {1e30f, 0, 0, 0, -1e30f, 0, 1e30f, 1e30f, 1};
         std::memcpy(r.transform, big, sizeof big);
         const std::int32_t rect[4] = {0, 0, 64, 64};
         std::memcpy(r.destRect, rect, sizeof rect);
       }); }, 0},
      {"empty rectangle", [&] { return into([](auto& r) { r.useTransform = 1; const std::int32_t e[4] = {5, 5, 5, 9}; std::memcpy(r.destRect, e, sizeof e); }); }, 5},
      {"inverted rectangle", [&] { return into([](auto& r) { r.useTransform = 1; const std::int32_t e[4] = {9, 9, 1, 1}; std::memcpy(r.destRect, e, sizeof e); }); }, 5},
      {"rectangle wider than the rows", [&] { return into([](auto& r) { r.useTransform = 1; const std::int32_t e[4] = {0, 0, 65, 10}; std::memcpy(r.destRect, e, sizeof e); }); }, 5},
      {"rectangle at the integer limits", [&] { return into([](auto& r) { r.useTransform = 1; r.destRowBytes = INT32_MAX; const std::int32_t e[4] = {INT32_MIN, 0, INT32_MAX, 1}; std::memcpy(r.destRect, e, sizeof e); }); }, 5},
  };
  // No case reopens the movie, so each request also meets whatever state the earlier ones left in
  // the instance.
  for (const auto& c : cases) EXPECT_EQ(c.request(), c.expected) << c.name;
  std::printf("bad input: %zu bad requests tried\n", sizeof cases / sizeof cases[0]);
  // The file still works afterwards.
  TPixHandle tpix = nullptr;
  // An ordinary frame at the movie's own size, asked of the same instance that took all the bad
  // requests.
  EXPECT_EQ(file.RenderByTime(0, 40, 30, tpix), 0);
  // The rendered frame is the caller's to give back, just as in the helper above.
  suites->Release(tpix);
}

}  // namespace
