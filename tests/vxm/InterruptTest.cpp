// A signal that ends a render between two of its steps, made to arrive at an
// exact step: this program's own rename() raises it just before a chosen
// frame's temporary file takes its name. What is left on disk then shows
// what the render had counted as written.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RunVxm.h"
#include "vxm/CommandLine.h"

namespace {

// The name whose rename is interrupted; none outside the test below.
const char* signalBeforeRenameTo = nullptr;

bool EndsWith(const char* text, const char* tail) {
  const std::size_t n = std::strlen(text), m = std::strlen(tail);
  return n >= m && std::strcmp(text + n - m, tail) == 0;
}

}  // namespace

// Every rename of this program comes here (vxm's commands are linked in).
extern "C" int rename(const char* from, const char* to) {
  if (signalBeforeRenameTo && EndsWith(to, signalBeforeRenameTo)) raise(SIGTERM);
  return int(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

namespace {

const std::string kOrbit = std::string(VXM_SAMPLES) + "/orbit.vxm";

// vxm as a command line in this process, to its exit.
void RunHere(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::exit(vxm::RunCommandLine(int(args.size()), argv.data()));
}

// Frames 0 and 1 are committed, frame 2 is written under its temporary name
// and about to be renamed: the signal removes that temporary and nothing else.
TEST(VxmInterrupt, ASignalBeforeAFrameIsCommittedRemovesItsTemporary) {
  const std::string folder = vxmtest::FreshFolder("interrupted-at-commit");
  const std::string module = (std::filesystem::path(VXM_PROGRAM).parent_path() / "ImporterVexel.so").string();
  signalBeforeRenameTo = "/frame_00002.png";
  EXPECT_EXIT(RunHere({"vxm", "--module", module, "render", kOrbit, "--jobs", "1", "--size", "32x24", "--out", folder,
                       "--frames", "0-5", "-q"}),
              testing::KilledBySignal(SIGTERM), "");
  signalBeforeRenameTo = nullptr;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"frame_00000.png", "frame_00001.png"}));
  EXPECT_GT(vxmtest::ReadPng(folder + "/frame_00001.png").width, 0);
}

}  // namespace
