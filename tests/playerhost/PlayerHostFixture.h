#pragma once
// A player host driven directly on the test thread, with the engine's journal
// cleared and the debug setting reset around each test.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "marrow/debug/DebugDatabase.h"
#include "playerhost/BitmapGeometry.h"
#include "playerhost/KinetraHostApp.h"
#include "support/DebugSettings.h"
#include "support/GotoJournal.h"
#include "support/Pictures.h"
#include "support/TempMovie.h"
#include "support/ThrownCode.h"
#include "vexelplayer/VexelPlayerControl.h"

namespace playerhost_test {

using testsupport::SetForceMemError;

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

using testsupport::CodeOf;
using testsupport::GotoFrames;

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
  // Writes a moving-square movie of that size and opens it on `host`.
  void OpenSquare(ImporterVexel::KinetraHostAppXp& host, int width, int height) {
    movies.push_back(std::make_unique<testsupport::TempMovie>(testsupport::MovingSquareMovie(width, height)));
    std::int32_t w = 0, h = 0, third = 0, fourth = 0;
    host.OpenMovie(0, movies.back()->Path().c_str(), w, h, third, fourth);
  }
  std::vector<std::unique_ptr<testsupport::TempMovie>> movies;
};

using testsupport::Picture;
using testsupport::kRed;
using testsupport::SquareMismatches;

}  // namespace playerhost_test
