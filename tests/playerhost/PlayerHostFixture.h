#pragma once
// A player host driven directly on the test thread, with the engine's journal
// cleared and the debug setting reset around each test.
#include <gtest/gtest.h>

#include <vector>

#include "importer/IVException.h"
#include "marrow/debug/DebugDatabase.h"
#include "playerhost/BitmapGeometry.h"
#include "playerhost/KinetraHostApp.h"
#include "support/Pictures.h"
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

using testsupport::Dest;
using testsupport::kRed;
using testsupport::SquareMismatches;

}  // namespace playerhost_test
