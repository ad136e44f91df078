#pragma once
// A player host driven directly on the test thread, with the engine's journal
// cleared and the debug setting reset around each test.
#include <gtest/gtest.h>

#include <vector>

#include "importer/IVException.h"
#include "marrow/debug/DebugDatabase.h"
#include "playerhost/BitmapGeometry.h"
#include "playerhost/KinetraHostApp.h"
#include "support/TempMovie.h"
#include "vexelplayer/VexelPlayerControl.h"

namespace playerhost_test {

// Counts the buffers the platform class allocates, and their sizes.
class CountingHost : public ImporterVexel::KinetraHostApp {
 public:
  void AllocatePixelBuffer() override {
    ++allocations;
    lastBytes = ImporterVexel::BufferBytesFor(width, height);
    KinetraHostApp::AllocatePixelBuffer();
  }
  int allocations = 0;
  std::int64_t lastBytes = -1;
};

inline void SetForceMemError(const char* value) {
  auto& db = marrow::debug::DebugDatabase::Instance();
  const marrow::UTF8String key = marrow::AsUTF8("ImporterVexelForceMemError");
  if (value) {
    db.SetEntry(key, marrow::AsUTF8(value));
  } else {
    db.RemoveEntry(key);
  }
}

// The code of the IVException that `call` throws, or 0.
template <typename Call>
std::int32_t CodeOf(Call&& call) {
  try {
    call();
    return 0;
  } catch (const ImporterVexel::IVException& e) {
    return e.Code();
  }
}

class Engine : public testing::Test {
 protected:
  void SetUp() override {
    vexel::control::ClearFailures();
    SetForceMemError(nullptr);
    ASSERT_EQ(VPW_Initialize(), 0);
    vexel::control::ClearJournal();
  }
  void TearDown() override {
    VPW_Shutdown();
    vexel::control::ClearFailures();
    SetForceMemError(nullptr);
  }
  std::vector<std::int64_t> GotoArgs() const {
    std::vector<std::int64_t> frames;
    for (const auto& call : vexel::control::Calls("VPW_GotoFrame")) frames.push_back(call.args[0]);
    return frames;
  }
};

// A BGRA destination buffer; pixels read back as 0xAARRGGBB.
struct Dest {
  Dest(int w, int h) : width(w), height(h), rowBytes(w * 4) { pixels.assign(std::size_t(w) * std::size_t(h), 0xDEADBEEF); }
  std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(pixels.data()); }
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  int width, height, rowBytes;
  std::vector<std::uint32_t> pixels;
};

constexpr std::uint32_t kRed = 0xFFFF0000;

// Counts pixels that contradict a red square over (left, top)-(right, bottom)
// on transparent black, ignoring a band of `edge` pixels around its outline.
inline int SquareMismatches(const Dest& d, double left, double top, double right, double bottom, double edge = 1.5) {
  int wrong = 0;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const bool inside = cx > left + edge && cx < right - edge && cy > top + edge && cy < bottom - edge;
      const bool outside = cx < left - edge || cx > right + edge || cy < top - edge || cy > bottom + edge;
      if (inside && d.At(x, y) != kRed) ++wrong;
      if (outside && d.At(x, y) != 0) ++wrong;
    }
  }
  return wrong;
}

}  // namespace playerhost_test
