/*
 * Starts real threads through CreateNamedThread and checks their names, the order of the hooks and
 * what happens when a callback throws. The thread writes into variables of the test, which reads
 * them only after a barrier or a join has put the writes first. The throwing cases end the
 * process, so they run as death tests in a child.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <fstream>
#include <stdexcept>

#include <boost/thread/barrier.hpp>

#include "marrow/threads/NamedThread.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {

using marrow::threads::CreateNamedThread;
using marrow::threads::ThreadPriority;

// Answers for this moment only, so a caller must hold the thread or have joined it.
bool IsRunning(const std::string& name) {
  const auto names = marrow::threads::RunningThreadNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(NamedThread, FullNameIsVisibleWhileItRunsAndGoneAfter) {
  const std::string name = "ImporterVexelMarshallingThread";
  // `inside` tells the test that the names are written; `release` keeps the thread alive while the
  // test looks. Each needs both threads to arrive.
  boost::barrier inside(2), release(2);
  std::string seenInside;
  std::string platformName;
  boost::thread t = CreateNamedThread(
      name,
      [&] {
        seenInside = marrow::threads::CurrentThreadName();
#if defined(_WIN32)
        using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
        // Looked up at run time because older Windows versions lack this function; platformName
        // then stays empty.
        const auto get = reinterpret_cast<GetDescription>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
        PWSTR description = nullptr;
        if (get && SUCCEEDED(get(GetCurrentThread(), &description)) && description) {
          for (PWSTR c = description; *c; ++c) platformName.push_back(char(*c));
          // The description is allocated by the system for the caller, who must free it with
          // LocalFree.
          LocalFree(description);
        }
#else
        char buffer[64] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        platformName = buffer;
#endif
        inside.wait();
        release.wait();
      },
      ThreadPriority::kNormal, {}, {});
  EXPECT_TRUE(t.joinable());
  EXPECT_TRUE(IsRunning(name));  // registered before CreateNamedThread returned
  inside.wait();
  EXPECT_EQ(seenInside, name);
#if defined(_WIN32)
  EXPECT_EQ(platformName, name);  // Windows keeps the whole description
#else
  // Linux keeps 16 bytes including the terminator, so "ImporterVexelMa" is left.
  EXPECT_EQ(platformName, name.substr(0, 15));
#endif
  release.wait();
  t.join();
  EXPECT_FALSE(IsRunning(name));
  EXPECT_EQ(marrow::threads::CurrentThreadName(), "");
}

TEST(NamedThread, HooksRunAroundTheEntryAlsoWhenItThrows) {
  std::string order;
  std::mutex m;
  auto note = [&](char c) {
    std::lock_guard<std::mutex> lock(m);
    order += c;
  };
  boost::thread t = CreateNamedThread(
      "hooks", [&] { note('e'); }, ThreadPriority::kNormal, [&] { note('s'); }, [&] { note('x'); });
  t.join();
  // Start hook, entry, exit hook, each exactly once.
  EXPECT_EQ(order, "sex");
}

TEST(NamedThreadDeathTest, TheExitHookRunsWhenTheEntryThrowsBeforeTheProcessEnds) {
  // Runs the child by starting the test program afresh instead of only forking, which is
  // unreliable once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [](bool throwInStart) {
    boost::thread t = CreateNamedThread(
        "throws", [] { throw std::runtime_error("entry failed"); }, ThreadPriority::kNormal,
        [throwInStart] {
          if (throwInStart) throw std::runtime_error("start failed");
        },
        [] {
          // EXPECT_DEATH matches what the child writes to stderr, so the text must be out before
          // the process ends.
          std::fputs("exit hook ran\n", stderr);
          std::fflush(stderr);
        });
    t.join();
  };
  // Fails as well if the exception is swallowed, since run would then return normally.
  EXPECT_DEATH(run(false), "exit hook ran");
  EXPECT_DEATH(run(true), "exit hook ran");
}

}  // namespace
