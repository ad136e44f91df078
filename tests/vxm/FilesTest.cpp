// How vxm writes a file: under a temporary name beside it, renamed over the
// old one; through a link to what it names; straight into a device or a pipe;
// and what a signal removes of the temporary files a render has made.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "RunVxm.h"
#include "vxm/Files.h"
#include "vxm/OutputTarget.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Failure(const std::string& path, const std::string& bytes) {
  try {
    vxm::WriteWholeFile(path, bytes.data(), bytes.size());
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(VxmFiles, TemporaryNamesAreHiddenBesideTheFile) {
  EXPECT_EQ(vxm::TemporaryName("a/b/c.png", 42), "a/b/.c.png.vxm-42.part");
  EXPECT_EQ(vxm::TemporaryName("c.png", 7), ".c.png.vxm-7.part");
  EXPECT_EQ(vxm::TemporaryName("/c", 1234567890), "/.c.vxm-1234567890.part");
  EXPECT_EQ(vxm::TemporaryName("d/", 5), "d/..vxm-5.part");
  EXPECT_EQ(vxm::TemporaryName("c.png", -3), ".c.png.vxm-0.part");
  // Into a buffer: only whole.
  const std::string whole = ".c.png.vxm-42.part";
  for (std::size_t capacity = 1; capacity <= whole.size() + 1; ++capacity) {
    char buffer[64];
    const bool fits = vxm::TemporaryName("c.png", 42, buffer, capacity);
    EXPECT_EQ(fits, capacity == whole.size() + 1) << capacity;
    if (fits) {
      EXPECT_EQ(std::string(buffer), whole);
    }
  }
}

TEST(VxmFiles, AWholeFileReplacesTheOldOneAndLeavesNothingElse) {
  const std::string folder = vxmtest::FreshFolder("whole-file");
  const std::string path = folder + "/x.png";
  EXPECT_EQ(Failure(path, "a longer first version"), "");
  EXPECT_EQ(Failure(path, "second"), "");
  EXPECT_EQ(Read(path), "second");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"x.png"});
  // A device takes the bytes as they are.
  EXPECT_EQ(Failure("/dev/null", "bytes"), "");
  EXPECT_EQ(Failure(folder + "/none/x.png", "x"), "cannot write " + folder + "/none/x.png: No such file or directory");
  fs::create_directories(folder + "/f.png");
  EXPECT_EQ(Failure(folder + "/f.png", "x"), "cannot write " + folder + "/f.png: it is a folder");
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"f.png", "x.png"}));
}

TEST(VxmFiles, ALinkIsWrittenThroughAndStays) {
  const std::string folder = vxmtest::FreshFolder("linked-file");
  fs::create_directories(folder + "/real");
  std::ofstream(folder + "/real/target.png") << "old";
  fs::create_symlink("real/target.png", folder + "/link.png");
  EXPECT_EQ(Failure(folder + "/link.png", "new"), "");
  EXPECT_TRUE(fs::is_symlink(folder + "/link.png"));
  EXPECT_EQ(Read(folder + "/real/target.png"), "new");
  EXPECT_EQ(Names(folder + "/real"), std::vector<std::string>{"target.png"});
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"link.png", "real"}));
}

TEST(VxmFiles, APipeIsWrittenIntoAndStaysAPipe) {
  const std::string folder = vxmtest::FreshFolder("piped-file");
  const std::string fifo = folder + "/p.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader is a process of its own: a thread's malloc arena would stay
  // behind it and serve the WebP sink test's allocations.
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    const std::string got = Read(fifo);
    std::ofstream(folder + ".read", std::ios::binary) << got;
    _exit(0);
  }
  const std::string bytes(100000, 'v');
  EXPECT_EQ(Failure(fifo, bytes), "");
  int status = 0;
  ASSERT_EQ(waitpid(reader, &status, 0), reader);
  EXPECT_EQ(Read(folder + ".read"), bytes);
  struct stat s {};
  ASSERT_EQ(stat(fifo.c_str(), &s), 0);
  EXPECT_TRUE(S_ISFIFO(s.st_mode));
  EXPECT_EQ(Names(folder), std::vector<std::string>{"p.png"});
}

TEST(VxmFiles, ATemporaryLeftByAKilledRunIsReplaced) {
  const std::string folder = vxmtest::FreshFolder("stale-temporary");
  const std::string path = folder + "/x.png", temporary = vxm::TemporaryName(path, 99);
  std::ofstream(temporary) << "left by a run killed outright, longer";
  vxm::WriteTemporary(temporary, path, "fresh", 5);
  EXPECT_EQ(Read(temporary), "fresh");
  vxm::CommitTemporary(temporary, path);
  EXPECT_EQ(Read(path), "fresh");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"x.png"});
  // A rename that fails removes the temporary.
  fs::create_directories(folder + "/full/inside");
  vxm::WriteTemporary(temporary, folder + "/full", "x", 1);
  try {
    vxm::CommitTemporary(temporary, folder + "/full");
    ADD_FAILURE() << "renamed over a folder";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write " + folder + "/full: Is a directory");
  }
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"full", "x.png"}));
}

// The frames between the last committed and the last started are this
// process's share of the temporaries a signal removes, by number from the
// frame list or from a start number; the guarded file goes too.
TEST(VxmFiles, ASignalRemovesTheTemporariesOfUncommittedFrames) {
  struct Case {
    std::optional<std::int64_t> start;
    int shareIndex, shareCount;
    std::int64_t started, committed;
    std::vector<int> left;  // indexes into the frames whose temporaries stay
  } cases[] = {
      {std::nullopt, 0, 1, 3, 1, {0, 4, 5}},
      {std::nullopt, 0, 1, 9, 0, {}},   // started past the end: to the last
      {std::int64_t(100), 1, 2, 4, 1, {0, 2, 4, 5}},
      {std::int64_t(100), 0, 2, 5, 2, {0, 1, 3, 5}},
      {std::nullopt, 0, 1, -1, 0, {0, 1, 2, 3, 4, 5}},  // none started
  };
  const std::vector<std::int32_t> frames = {7, 3, 11, 0, 5, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.shareIndex) + " of " + std::to_string(c.shareCount) + ", " +
                 std::to_string(c.committed) + " to " + std::to_string(c.started));
    const std::string folder = vxmtest::FreshFolder("signalled");
    const auto target = vxm::ParseOutputTarget(folder + "/f_%03d.png");
    std::vector<std::string> temporaries;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const std::int64_t number = c.start ? *c.start + std::int64_t(k) : frames[k];
      temporaries.push_back(vxm::TemporaryName(target.FileFor(number), 4242));
      std::ofstream(temporaries.back()) << "part";
    }
    const std::string guarded = folder + "/.whole.png.vxm-4242.part";
    std::ofstream(guarded) << "part";
    EXPECT_EXIT(
        {
          vxm::interrupt::Install();
          vxm::interrupt::GuardFrames(&target, &frames, c.start, 4242, c.shareIndex, c.shareCount);
          vxm::interrupt::FramesStarted(c.started);
          vxm::interrupt::FramesCommitted(c.committed);
          vxm::interrupt::GuardFile(guarded.c_str());
          raise(SIGTERM);
          std::exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
    std::vector<std::string> wanted;
    for (int k : c.left) wanted.push_back(fs::path(temporaries[std::size_t(k)]).filename().string());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(Names(folder), wanted);
  }
}

}  // namespace
