#pragma once
// The built module, loaded by path and driven only through xImportEntry by the
// stand-in host, with the engine's journal and failures reset for each test.
#include <gtest/gtest.h>

#include <memory>

#include "host/ImporterHost.h"
#include "kiln/Alerts.h"
#include "support/DebugSettings.h"
#include "support/GotoJournal.h"
#include "support/Pictures.h"
#include "support/TempMovie.h"
#include "vexelplayer/VexelPlayerControl.h"

namespace e2e {

using testsupport::Picture;
using testsupport::SetForceMemError;
using testsupport::SquareMismatches;
using testsupport::TempMovie;

class Module : public testing::Test {
 protected:
  void SetUp() override {
    vexel::control::ClearFailures();
    SetForceMemError(nullptr);
    Kiln::alerts::SetPolicy({false, false, true});
    // A cache that keeps whatever a test renders, so that hits and entries show.
    suites = std::make_unique<host::HostSuites>(host::CacheBudget::MiB(512));
    host = std::make_unique<host::ImporterHost>(VXM_MODULE_PATH, *suites);
    if (initialize) {
      ASSERT_EQ(host->Initialize(), 400);
    }
    vexel::control::ClearJournal();
  }
  void TearDown() override {
    files.clear();
    if (initialize) {
      EXPECT_EQ(host->Shutdown(), 0);
    }
    host.reset();
    suites.reset();
    EXPECT_EQ(vexel::control::LivePlayers(), 0) << "a player outlived its file";
    vexel::control::ClearFailures();
    SetForceMemError(nullptr);
  }

  // Opens (and describes) a movie file as the host does.
  host::HostFile& OpenMovie(const std::string& path, bool describe = true, std::int32_t accessMode = 0) {
    files.push_back(std::make_unique<host::HostFile>(*host, path, std::int32_t(files.size() + 1)));
    host::HostFile& file = *files.back();
    EXPECT_EQ(file.Open(accessMode), 0);
    if (describe) {
      EXPECT_EQ(file.Describe(), 0);
    }
    return file;
  }
  // The frame that a render made the player show.
  std::int32_t ShownFrame() const {
    const auto gotos = testsupport::GotoFrames();
    return gotos.empty() ? -1 : std::int32_t(gotos.back());
  }

  bool initialize = true;
  std::unique_ptr<host::HostSuites> suites;
  std::unique_ptr<host::ImporterHost> host;
  std::vector<std::unique_ptr<host::HostFile>> files;
};

// The frame a render by time at `time` made the player show; `shown` is the
// frame it showed before (a render of that frame makes no go-to).
inline std::int32_t FrameShownAt(host::HostFile& file, host::HostSuites& suites, std::int64_t time,
                                 std::int32_t& shown) {
  vexel::control::ClearJournal();
  suites.ClearCache();
  TPixHandle frame = nullptr;
  if (file.RenderByTime(time, 4, 4, frame) != 0) return -1;
  suites.Release(frame);
  const auto gotos = testsupport::GotoFrames();
  if (!gotos.empty()) shown = std::int32_t(gotos.back());
  return shown;
}

}  // namespace e2e
