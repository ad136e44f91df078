/*
 * Calls the module's two entry points from inside the test program: the request dispatcher with
 * bare selectors, and the library entry function with the attach and detach reasons a loader
 * sends. The library tests share gModule, so each pairs its process attach with a process detach;
 * an object left behind would upset the next test. Releases are judged by the program-wide live
 * counts of modules and allocator blocks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "entry/Entry.h"
#include "entry/LibraryEntry.h"
#include "kiln/Module.h"
#include "platform/hostrecords/FormatRecords.h"
#include "marrow/config/ErrorManager.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// What the loader hands the library entry function: on Windows a module
// handle (here the test program's), elsewhere an address inside the library.
Kiln::InstanceHandle ThisProgram() {
#if defined(_WIN32)
  return GetModuleHandleW(nullptr);
#else
  return reinterpret_cast<void*>(&ImporterVexel::LibraryEntry);
#endif
}

// An error manager that runs the request and then reports failure anyway.
class FailingErrorManager : public marrow::config::ErrorManager {
 public:
  int RunGuarded(boost::function<void()> callable) override {
    callable();
    // Counted after the callable returns, so a request that throws out of the run is not counted.
    ++runs;
    return kFailed;
  }
  int runs = 0;
};

TEST(Entry, AnswersTheDispatcherResult) {
  void* record[1] = {nullptr};
  EXPECT_EQ(xImportEntry(2, nullptr, nullptr, nullptr), 3);
  EXPECT_EQ(xImportEntry(28, nullptr, nullptr, nullptr), 100);
  EXPECT_EQ(xImportEntry(36, nullptr, nullptr, nullptr), 101);
  EXPECT_EQ(xImportEntry(25, nullptr, nullptr, nullptr), 0);
  // The third argument itself is not null here; only the pointer it leads to is, and that alone
  // gives 5.
  EXPECT_EQ(xImportEntry(46, nullptr, record, nullptr), 5);
}

TEST(Entry, AFailedGuardedRunAnswersFive) {
  FailingErrorManager failing;
  // The manager is a local of this test, so it has to be uninstalled before the test returns or
  // the installed pointer would dangle.
  marrow::config::ErrorManager::Install(&failing);
  // The request itself still runs and would answer 100; the manager's kFailed replaces that with
  // 5.
  EXPECT_EQ(xImportEntry(28, nullptr, nullptr, nullptr), 5);
  marrow::config::ErrorManager::Install(nullptr);
  EXPECT_EQ(failing.runs, 1);
  EXPECT_EQ(xImportEntry(28, nullptr, nullptr, nullptr), 100);
}

TEST(Entry, TwoThreadsAtOnceEachGetTheirOwnAnswer) {
  int wrong = 0;
  // The two selectors have different answers, 100 and 101, so a result kept in a place shared by
  // both threads would show up as the other thread's number.
  auto run = [&wrong](std::int32_t selector, std::int32_t expected) {
    for (int i = 0; i < 20000; ++i)
      if (xImportEntry(selector, nullptr, nullptr, nullptr) != expected) ++wrong;
  };
  std::thread a(run, 28, 100), b(run, 36, 101);
  a.join();
  b.join();
  EXPECT_EQ(wrong, 0);
}

TEST(LibraryEntry, DetachReleasesTheModuleObjectExactlyOnce) {
  using ImporterVexel::gModule;
  const long modules = Kiln::Module::LiveCount();
  const long blocks = Kiln::Allocator::LiveBlocks();
  void* self = ThisProgram();

  EXPECT_TRUE(ImporterVexel::LibraryEntry(self, ImporterVexel::kProcessAttach));
  ASSERT_TRUE(gModule);
  EXPECT_EQ(Kiln::Module::LiveCount(), modules + 1);
  EXPECT_TRUE(ImporterVexel::LibraryEntry(self, ImporterVexel::kThreadAttach));
  EXPECT_TRUE(ImporterVexel::LibraryEntry(self, ImporterVexel::kThreadDetach));
  EXPECT_TRUE(ImporterVexel::LibraryEntry(self, ImporterVexel::kProcessDetach));
  EXPECT_FALSE(gModule);
  EXPECT_EQ(Kiln::Module::LiveCount(), modules);
  // The module count alone would miss storage that outlives its object, so the allocator's blocks
  // must return to their starting number too.
  EXPECT_EQ(Kiln::Allocator::LiveBlocks(), blocks);
  // A second detach (as at global destruction) finds nothing to release.
  ImporterVexel::ReleaseModuleObject(gModule);
  EXPECT_EQ(Kiln::Module::LiveCount(), modules);
}

TEST(LibraryEntry, DetachLeavesAnotherHoldersObjectAlive) {
  using ImporterVexel::gModule;
  const long modules = Kiln::Module::LiveCount();
  void* self = ThisProgram();
  ImporterVexel::LibraryEntry(self, ImporterVexel::kProcessAttach);
  // A second share of the same object: detach gives up only gModule's share, so the count stays
  // one above the start until this one is released.
  ImporterVexel::ModulePtr other = gModule;
  ImporterVexel::LibraryEntry(self, ImporterVexel::kProcessDetach);
  EXPECT_FALSE(gModule);
  EXPECT_EQ(Kiln::Module::LiveCount(), modules + 1);
  EXPECT_EQ(other.UseCount(), 1);
  other.Release();
  EXPECT_EQ(Kiln::Module::LiveCount(), modules);
}

TEST(LibraryEntry, AFailedCreationLeavesTheModuleEmptyAndRequestsStillRun) {
  using ImporterVexel::gModule;
  // Without a module handle no object is made, yet attach still answers true; on Windows a false
  // answer to process attach makes the whole load fail.
  EXPECT_TRUE(ImporterVexel::LibraryEntry(nullptr, ImporterVexel::kProcessAttach));
  EXPECT_FALSE(gModule);
  EXPECT_EQ(xImportEntry(28, nullptr, nullptr, nullptr), 100);
  // Describe format without a module object: no resource to read, so the
  // extension list stays as the host left it; the rest is filled.
  FormatRecord format;
  // A filler other than zero tells bytes the call never wrote from bytes it set to zero.
  std::memset(&format, 0xEE, sizeof format);
  EXPECT_EQ(xImportEntry(14, nullptr, nullptr, &format), 0);
  EXPECT_EQ(+format.fileType, 0x56584D20u);
  EXPECT_EQ(+format.flags, 0xE008u);
  EXPECT_STREQ(format.shortName, "VXM ");
  // Where char is signed, the byte 0xEE reads as -18, so it is cast before being compared with
  // 0xEE.
  EXPECT_EQ(static_cast<std::uint8_t>(format.extensionList[0]), 0xEE);
  EXPECT_TRUE(ImporterVexel::LibraryEntry(nullptr, ImporterVexel::kProcessDetach));
}

}  // namespace
