// vxm's command line at its edges: each mistake's whole line, naming the
// command and where its help is; the rectangles a render into a buffer takes
// and refuses; each option's value and range in the help; and a worker
// process killed outright, named with its signal.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RunVxm.h"

namespace {

using vxmtest::RunVxm;

const std::string kOrbit = std::string(VXM_SAMPLES) + "/orbit.vxm";

TEST(VxmMistakes, EachIsOneWholeLine) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"frobnicate", kOrbit}, "vxm: unknown command 'frobnicate' (see vxm --help)"},
      {{"render", kOrbit, "-x", "3"}, "vxm render: unknown option -x (see vxm render --help)"},
      {{"render", kOrbit, "-xyz"}, "vxm render: unknown option -x (see vxm render --help)"},
      {{"render", kOrbit, "--frobs=3"}, "vxm render: unknown option --frobs (see vxm render --help)"},
      {{"info", kOrbit, "--frames=1"}, "vxm info: unknown option --frames (an option of vxm render) (see vxm info --help)"},
      {{"info", kOrbit, "--count", "3"}, "vxm info: unknown option --count (an option of vxm sheet) (see vxm info --help)"},
      {{"render", kOrbit, "--help", "12"},
       "vxm render: -h and --help show the help and take no value, not '12' (for a height, --height 12) (see vxm render "
       "--help)"},
      {{"render", kOrbit, "-h", "x1"},
       "vxm render: -h and --help show the help and take no value, not 'x1' (see vxm render --help)"},
      {{"render", kOrbit, "-h", "--frobs"}, "vxm render: unknown option --frobs (see vxm render --help)"},
  };
  for (const Case& c : cases) {
    const auto run = RunVxm(c.args);
    EXPECT_EQ(run.status, 2) << c.line;
    EXPECT_EQ(run.err, c.line + "\n");
    EXPECT_EQ(run.out, "") << c.line;
  }
}

// --rect is the frame's size: vxm takes 1 to 65535 a side, anywhere on the
// stage; the engine draws at most 32767 a side and refuses a larger one.
TEST(VxmRender, RectanglesFromOnePixelToTheLargestSide) {
  const std::string refused = "vxm render: --rect wants a width and height from 1 to 65535 (see vxm render --help)\n";
  const std::string engine = "vxm: render frame 3 through the transform failed: result 5 (the player engine or a host "
                             "call failed)\n";
  struct Case {
    const char* rect;
    int status, width, height;
  } cases[] = {
      {"0,0,1,1", 0, 1, 1},         {"-5,-5,5,5", 0, 10, 10},  {"0,0,32767,1", 0, 32767, 1},
      {"0,0,1,32767", 0, 1, 32767}, {"0,0,65535,1", 1, 0, 0},  {"0,0,1,65535", 1, 0, 0},
      {"5,5,5,10", 2, 0, 0},        {"5,5,10,5", 2, 0, 0},     {"10,0,5,5", 2, 0, 0},
      {"0,10,5,5", 2, 0, 0},        {"0,0,65536,1", 2, 0, 0},  {"0,0,1,65536", 2, 0, 0},
      {"-1,0,65535,1", 2, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string out = vxmtest::FreshFolder("rect");
    const auto run = RunVxm({"render", kOrbit, "--frames", "3", "--into", "--rect", c.rect, "--out", out + "/r.png"});
    EXPECT_EQ(run.status, c.status) << c.rect << ": " << run.err;
    if (c.status != 0) {
      EXPECT_EQ(run.err, c.status == 2 ? refused : engine) << c.rect;
      continue;
    }
    const auto p = vxmtest::ReadPng(out + "/r.png");
    EXPECT_EQ(p.width, c.width) << c.rect;
    EXPECT_EQ(p.height, c.height) << c.rect;
  }
}

// The processes whose parent is `parent`.
std::vector<int> ChildrenOf(int parent) {
  std::vector<int> children;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) children.push_back(std::stoi(name));
  }
  return children;
}

TEST(VxmJobs, AWorkerKilledOutrightIsNamedWithItsSignal) {
  const std::string bounce = std::string(VXM_SAMPLES) + "/bounce.json";
  const std::string folder = vxmtest::FreshFolder("worker-killed"), errPath = folder + ".err";
  // Started, not run on a thread of this process: a thread's malloc arena
  // would stay behind it and serve the WebP sink test's allocations.
  const int pid = vxmtest::StartVxm({"render", bounce, "--width", "480", "--jobs", "2", "--out", folder, "--frames",
                                     "0-49,0-49,0-49,0-49", "--start-number", "0", "-q"},
                                    errPath);
  ASSERT_GT(pid, 0);
  int worker = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (worker == 0 && std::chrono::steady_clock::now() < until) {
    const auto workers = ChildrenOf(pid);
    if (!workers.empty()) {
      worker = workers.front();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (worker != 0) kill(worker, SIGKILL);
  const int status = vxmtest::WaitVxm(pid);
  ASSERT_NE(worker, 0) << "no worker process was seen";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ifstream in(errPath);
  const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string said = "vxm: the render's worker process " + std::to_string(worker) + " was killed by signal 9 before frame ";
  EXPECT_EQ(err.rfind(said, 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Each option's help names the kind of value it takes and, for a number, its
// range: the ranges the bounds above are checked against.
TEST(VxmHelp, OptionsNameTheirValuesAndRanges) {
  struct Case {
    const char* command;
    std::vector<std::string> shows;
  } cases[] = {
      {"render",
       {"-f,--frames LIST", "--time SECONDS", "--fit MODE", "--pix-fmt ORDER", "--transform MATRIX", "--rect RECT",
        "-s,--size WxH", "-b,--background COLOUR", "-j,--jobs INT:INT in [1 - 64]",
        "--png-compression INT:INT in [0 - 9]", "-w,--width INT:INT in [1 - 65535]", "--height INT:INT in [1 - 65535]",
        "--start-number INT:INT in [0 - 1099511627776]", "--cache-mib UINT:UINT in [0 - 1048576]",
        "--format TEXT:{raw,png}"}},
      {"sheet",
       {"-s,--size WxH", "-b,--background COLOUR", "--count INT:INT in [1 - 10000]", "--columns INT:INT in [1 - 1000]",
        "-w,--width INT:INT in [1 - 65535]", "--cache-mib UINT:UINT in [0 - 1048576]"}},
  };
  for (const Case& c : cases) {
    const auto help = RunVxm({c.command, "--help"});
    ASSERT_EQ(help.status, 0);
    for (const std::string& s : c.shows) {
      EXPECT_NE(help.out.find(s), std::string::npos) << c.command << ": " << s << "\n" << help.out;
    }
  }
}

// An output vxm does not write is refused with the command that makes it
// through ffmpeg: this command line, each word a shell would split or read
// in single quotes, with --out - in place of the name.
TEST(VxmMistakes, AnUnwrittenOutputNamesTheCommandForFfmpeg) {
  const auto run = RunVxm({"render", kOrbit, "--frames", "1,2", "--background", "#ff000080", "-o", "my clip's.mov"});
  EXPECT_EQ(run.status, 2);
  const std::string tail = " render " + kOrbit +
                           " --frames 1,2 --background '#ff000080' --out - -q | ffmpeg -f rawvideo -pix_fmt bgra -s "
                           "320x240 -r 24 -i - 'my clip'\\''s.mov' (see vxm render --help)\n";
  ASSERT_GE(run.err.size(), tail.size()) << run.err;
  EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail) << run.err;
  EXPECT_EQ(run.err.rfind("vxm render: --out my clip's.mov: vxm writes PNG files", 0), 0u) << run.err;
}

}  // namespace
