// What vxm render and vxm sheet leave on disk and on a pipe: the output's
// name decides its kind, files are complete or absent whatever stops the
// render, and worker processes write what one process writes.
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "RunVxm.h"
#include "support/TempMovie.h"

namespace {

using testsupport::TempMovie;
using vxmtest::ReadPng;
using vxmtest::RunVxm;

// The expectations below rest on this sample being 320 x 240 at 24 frames a second and on its
// having a frame 47.
const std::string kOrbit = std::string(VXM_SAMPLES) + "/orbit.vxm";
const std::string kBounce = std::string(VXM_SAMPLES) + "/bounce.json";

// Every file under `folder` (relative names, sorted) with its bytes.
std::map<std::string, std::string> Tree(const std::string& folder) {
  // Names are relative to the folder, so two renders into different folders compare equal when
  // their names and bytes agree.
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    // Folders are passed over, so an empty one does not show in the result.
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[std::filesystem::relative(e.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The order is the map's, so the lists these names are compared with have to be sorted too.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : Tree(folder)) names.push_back(name);
  return names;
}

// No temporary left, and every PNG decodes whole.
void ExpectOnlyCompleteFiles(const std::string& folder) {
  for (const auto& [name, bytes] : Tree(folder)) {
    EXPECT_EQ(name.find(".part"), std::string::npos) << "a temporary file is left: " << name;
    // The length is checked first because substr throws when its start lies past the end, which a
    // name shorter than four characters would cause.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".png") {
      EXPECT_GT(ReadPng(folder + "/" + name).width, 0) << name << " is not a complete PNG";
    }
  }
}

std::string Movie(int width, int height, int frames, const std::string& shapes) {
  // The shapes go in as raw JSON, so a caller joins several with commas itself. The rate is fixed
  // at 10 frames a second.
  return R"({"format":"vxm","version":1,"width":)" + std::to_string(width) + R"(,"height":)" + std::to_string(height) +
         R"(,"frameRate":10,"frameCount":)" + std::to_string(frames) + R"(,"shapes":[)" + shapes + "]}";
}

std::string Rect(int x, int y, int w, int h, const std::string& fill) {
  // One keyframe at frame 0 keeps the rectangle still. Its x and y are the top left corner: two of
  // 40 x 15 at y 0 and y 15 fill a movie of 40 x 30.
  return R"({"type":"rect","width":)" + std::to_string(w) + R"(,"height":)" + std::to_string(h) + R"(,"fill":")" +
         fill + R"(","keyframes":[{"frame":0,"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}]}";
}

TEST(VxmOutput, TheNameDecidesWhatIsWritten) {
  struct Case {
    std::string out;  // under the test's folder; "-" as it is
    std::vector<std::string> extra;
    // 0 is a finished render and 2 a refused command line. A render that fails once it is running
    // ends with 1.
    int status;
    std::vector<std::string> files;  // what the folder holds afterwards
    std::string says;                // in the summary or the refusal
  } cases[] = {
      {"frames", {}, 0, {"frames/frame_00001.png", "frames/frame_00002.png"}, "wrote 2 frames to"},
      {"frames/", {}, 0, {"frames/frame_00001.png", "frames/frame_00002.png"}, ""},
      {"v1.0/", {}, 0, {"v1.0/frame_00001.png", "v1.0/frame_00002.png"}, ""},
      {"existing.d", {}, 0, {"existing.d/frame_00001.png", "existing.d/frame_00002.png"}, ""},
      {"f_%03d.png", {}, 0, {"f_001.png", "f_002.png"}, "(pattern)"},
      {"sub%d/x.png", {}, 0, {"sub1/x.png", "sub2/x.png"}, ""},
      {"one.PNG", {"--frames", "1"}, 0, {"one.PNG"}, "wrote "},
      {"one.png", {}, 2, {}, "names one file, but 2 frames"},
      {"anim.webp", {}, 0, {"anim.webp"}, "2 frames"},
      {"anim.mov", {}, 2, {}, "-f rawvideo -pix_fmt bgra -s 320x240 -r 24 -i - "},
      {"anim.gif", {}, 2, {}, "not .gif files"},
      {"x.jpg", {"--width", "160"}, 2, {}, "--width 160 --frames 1,2 --out - -q | ffmpeg -f rawvideo -pix_fmt bgra -s 160x120"},
      {"f_%04d.jpg", {}, 2, {}, "not .jpg files"},
      {"f_%04d", {}, 2, {}, "a pattern without .png"},
      {"-", {"--pix-fmt", "rgba"}, 0, {}, "-f rawvideo -pix_fmt rgba -s 320x240 -r 24 -i -"},
      {"-", {"--format", "png"}, 0, {}, "2 PNG frames, 320x240 at 24 a second"},
      {"frames", {"--format", "png"}, 2, {}, "--format applies only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out + " " + (c.extra.empty() ? "" : c.extra[0]));
    const std::string folder = vxmtest::FreshFolder("names");
    // The folder is there before the render, which is what makes a name with a dot in it a folder
    // and not a file of an unknown kind. Being empty, it stays out of the list unless frames go
    // into it.
    std::filesystem::create_directories(folder + "/existing.d");
    const std::string out = c.out == "-" ? "-" : folder + "/" + c.out;
    std::vector<std::string> args = {"render", kOrbit, "--out", out};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // Two frames are the default because they tell a name for one file from a name for many. They
    // are added last, and the ffmpeg line in a refusal repeats the options in this order.
    if (std::find(args.begin(), args.end(), "--frames") == args.end()) args.insert(args.end(), {"--frames", "1,2"});
    const auto run = RunVxm(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    std::vector<std::string> files = Names(folder);
    // This holds for refusals too: a refused name leaves no file behind.
    EXPECT_EQ(files, c.files);
    // Both streams are searched because the summary moves to standard error when standard output
    // carries the frames. An empty text is found in anything, so those rows check only the status
    // and the files.
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
    // A refusal is one line, even when it suggests a command.
    if (c.status == 2) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
  }
}

TEST(VxmOutput, StandardOutputCarriesPngFilesWithFormatPng) {
  const auto run = RunVxm({"render", kOrbit, "--frames", "0-2", "--out", "-", "--format", "png", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  // rfind from position 0 can match only at the start, so this asks whether the output begins with
  // the PNG signature.
  EXPECT_EQ(run.out.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
  std::size_t ends = 0;
  // Each PNG ends with one IEND chunk, so three frames written one after another show it three
  // times.
  for (std::size_t at = run.out.find("IEND"); at != std::string::npos; at = run.out.find("IEND", at + 1)) ++ends;
  EXPECT_EQ(ends, 3u);
}

TEST(VxmOutput, WithoutOutAFolderNamedAfterTheMovie) {
  const std::string folder = vxmtest::FreshFolder("default-out");
  const std::string here = std::filesystem::current_path().string();
  std::filesystem::current_path(folder);
  const auto run = RunVxm({"render", kOrbit, "--frames", "3"});
  // The working folder belongs to the whole test process. It is put back before the ASSERT, which
  // would return on a failure and leave the later tests in the wrong place.
  std::filesystem::current_path(here);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Names(folder), std::vector<std::string>{"orbit/frame_00003.png"});
}

TEST(VxmOutput, AFrameAskedForTwiceIsOneFile) {
  const std::string folder = vxmtest::FreshFolder("twice");
  const auto run = RunVxm({"render", kOrbit, "--frames", "5,5,5", "--out", folder});
  ASSERT_EQ(run.status, 0) << run.err;
  // Files are named by the movie's frame number, so the three requests share one name.
  EXPECT_EQ(Names(folder), std::vector<std::string>{"frame_00005.png"});
  EXPECT_EQ(run.out, "wrote " + folder + "/frame_00005.png\n");
  // Numbered from a start, each is a file of its own, all alike.
  const auto numbered = RunVxm({"render", kOrbit, "--frames", "5,5,5", "--start-number", "1", "--out", folder + "/n"});
  ASSERT_EQ(numbered.status, 0) << numbered.err;
  const auto tree = Tree(folder + "/n");
  // The count is an ASSERT because at() below throws when a name is missing.
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_TRUE(tree.at("frame_00001.png") == tree.at("frame_00003.png"));
  EXPECT_EQ(numbered.out, "wrote 3 frames to " + folder + "/n\n");
}

// A 4:3 movie, red above and blue below, into 80 x 30 (8:3).
TEST(VxmOutput, FitModesAtTheBars) {
  const TempMovie movie(Movie(40, 30, 1, Rect(0, 0, 40, 15, "#ff0000") + "," + Rect(0, 15, 40, 15, "#0000ff")));
  struct Case {
    std::vector<std::string> extra;
    struct Probe {
      int x, y;
      std::vector<int> rgba;
    };
    // The movie fits 80 x 30 at its own size, so contain leaves (80 - 40) / 2 = 20 columns on each
    // side and the picture fills columns 20 to 59. Cover doubles it and drops 15 rows at the top,
    // which moves the colour boundary from row 30 to row 15. Stretch only widens it, so the
    // boundary stays at row 15.
    std::vector<Probe> probes;
  } cases[] = {
      // The whole frame, 40 x 30 in the middle, transparent bars at the sides.
      {{}, {{5, 5, {0, 0, 0, 0}}, {74, 25, {0, 0, 0, 0}}, {21, 2, {255, 0, 0, 255}}, {58, 27, {0, 0, 255, 255}}}},
      {{"--fit", "contain"}, {{19, 5, {0, 0, 0, 0}}, {20, 5, {255, 0, 0, 255}}, {59, 5, {255, 0, 0, 255}}, {60, 5, {0, 0, 0, 0}}}},
      // 80 x 60, its middle 30 rows kept: red above, blue below, nothing transparent.
      {{"--fit", "cover"}, {{0, 0, {255, 0, 0, 255}}, {79, 14, {255, 0, 0, 255}}, {0, 15, {0, 0, 255, 255}}, {79, 29, {0, 0, 255, 255}}}},
      {{"--fit", "stretch"}, {{0, 0, {255, 0, 0, 255}}, {79, 14, {255, 0, 0, 255}}, {0, 15, {0, 0, 255, 255}}, {79, 29, {0, 0, 255, 255}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra.empty() ? "default" : c.extra[1]);
    const std::string folder = vxmtest::FreshFolder("fit");
    // The movie has a single frame, so a name for one file is accepted without --frames.
    std::vector<std::string> args = {"render", movie.Path(), "--size", "80x30", "--out", folder + "/f.png"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto run = RunVxm(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto p = ReadPng(folder + "/f.png");
    // The size has to be right before any probe reads a pixel, as the probes reach column 79 and
    // row 29.
    ASSERT_EQ(p.width, 80);
    ASSERT_EQ(p.height, 30);
    for (const auto& probe : c.probes) {
      for (int k = 0; k < 4; ++k) EXPECT_EQ(p.At(probe.x, probe.y)[k], probe.rgba[std::size_t(k)]) << probe.x << "," << probe.y;
    }
  }
  {
    // Into a host buffer the module scales the frame itself; the bars are the same.
    const std::string folder = vxmtest::FreshFolder("fit-into");
    ASSERT_EQ(RunVxm({"render", movie.Path(), "--size", "80x30", "--into", "--out", folder + "/f.png"}).status, 0);
    const auto p = ReadPng(folder + "/f.png");
    ASSERT_EQ(p.width, 80);
    // Columns 19 and 60 are the last and first of the bars, and 40 lies inside the picture.
    EXPECT_EQ(p.At(19, 5)[3], 0);
    EXPECT_EQ(p.At(60, 5)[3], 0);
    EXPECT_EQ(p.At(40, 5)[3], 255);
  }
  // Over a background the bars take its colour.
  const std::string folder = vxmtest::FreshFolder("fit-background");
  ASSERT_EQ(RunVxm({"render", movie.Path(), "--size", "80x30", "--background", "white", "--out", folder + "/f.png"}).status, 0);
  const auto p = ReadPng(folder + "/f.png");
  // An opaque background leaves no alpha to store, so the PNG has three channels and the next line
  // reads only three bytes.
  ASSERT_EQ(p.channels, 3);
  EXPECT_EQ(std::vector<int>(p.At(5, 5), p.At(5, 5) + 3), (std::vector<int>{255, 255, 255}));
}

TEST(VxmOutput, SizesOverThePixelBudgetAreRefused) {
  const std::string folder = vxmtest::FreshFolder("budget");
  // The first element names its type so that the list's type can be deduced; the others can then
  // be plain braces. The width of 20000 is over only through the height it implies, 15000, and
  // 9000 x 8000 is 72000000 pixels with neither side extreme.
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"--size", "65535x65535"}, {"--width", "20000"}, {"--into", "--rect", "0,0,65535,65535"},
        {"--size", "9000x8000", "--fit", "stretch"}}) {
    std::vector<std::string> args = {"render", kOrbit, "--frames", "0", "--out", folder};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = RunVxm(args);
    EXPECT_EQ(run.status, 2) << extra[1] << ": " << run.err;
    EXPECT_NE(run.err.find("vxm draws at most 67108864 (8192 x 8192)"), std::string::npos) << run.err;
  }
  // 8000 x 6000 is 48000000 pixels, under the limit by itself, so it is the whole sheet that goes
  // over.
  const auto sheet = RunVxm({"sheet", kOrbit, "--size", "8000x6000", "--out", folder + "/sheet.png"});
  EXPECT_EQ(sheet.status, 2) << sheet.err;
  EXPECT_NE(sheet.err.find("at most 67108864"), std::string::npos) << sheet.err;
  // The sizes are refused before anything is written, so not even a first frame is there.
  EXPECT_TRUE(Names(folder).empty());
}

// A write that fails part way: a file-size limit (EFBIG) everywhere, and a
// full filesystem where this process may make one.
TEST(VxmOutput, AFailedWriteLeavesNoPartAndSaysWhy) {
  struct Case {
    std::vector<std::string> args;  // %OUT% is the folder
  } cases[] = {
      {{"render", kBounce, "--width", "480", "--frames", "0,1,20,21", "--out", "%OUT%/frames"}},
      {{"render", kBounce, "--width", "480", "--frames", "0,1,20,21", "--out", "%OUT%/frames", "--jobs", "3"}},
      {{"render", kBounce, "--width", "480", "--frames", "0,1,20,21", "--out", "%OUT%/f_%02d.png"}},
      {{"render", kBounce, "--width", "480", "--frames", "20", "--out", "%OUT%/one.png"}},
      {{"render", kBounce, "--width", "480", "--frames", "20-39", "--out", "%OUT%/anim.webp"}},
      {{"sheet", kBounce, "--count", "4", "--out", "%OUT%/sheet.png"}},
  };
  // The arguments are taken by value, so the table keeps its %OUT% marks for the second round on
  // the small disk. The 5 is the length of the mark.
  auto fill = [](std::vector<std::string> args, const std::string& folder) {
    for (auto& a : args) {
      const auto at = a.find("%OUT%");
      if (at != std::string::npos) a.replace(at, 5, folder);
    }
    return args;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const std::string folder = vxmtest::FreshFolder("limited");
    vxmtest::RunSettings limited;
    limited.fileSizeLimit = 55000;  // bounce's first frames pass at this size, frame 20, its sheet and animation do not
    const auto run = RunVxm(fill(c.args, folder), limited);
    // On Linux a write past the limit also raises SIGXFSZ, which ends a process by default. An
    // exit with 1 and a message shows that the write came back with its error instead.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cannot write " + folder), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    ExpectOnlyCompleteFiles(folder);
  }
  const std::string small = vxmtest::FreshFolder("small-disk");
  // Mounting needs privileges, so an ordinary user ends here with a skip. 56k is 57344 bytes,
  // close to the limit used above.
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=56k") != 0) {
    GTEST_SKIP() << "cannot make a small filesystem here (not root): the file-size limit stood for a full disk";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " on a full disk");
    // No file-size limit is set this time, so the disk alone stops the render.
    const auto run = RunVxm(fill(c.args, small));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    ExpectOnlyCompleteFiles(small);
    // All the cases share this one disk. Files left from one would take space from the next and
    // move the point where it fails, so the folder is emptied but kept, being the mount point.
    for (const auto& e : std::filesystem::directory_iterator(small)) std::filesystem::remove_all(e.path());
  }
  // The loop above uses EXPECT and not ASSERT, so a failed check still gets here and the disk does
  // not stay mounted.
  umount(small.c_str());
  // A full pipe.
  vxmtest::RunSettings full;
  // Linux answers every write to this device with ENOSPC, which needs no privileges.
  full.standardOutput = "/dev/full";
  const auto raw = RunVxm({"render", kOrbit, "--frames", "0-3", "--out", "-"}, full);
  EXPECT_EQ(raw.status, 1);
  EXPECT_NE(raw.err.find("cannot write to standard output: No space left on device"), std::string::npos) << raw.err;
}

// SIGINT and SIGTERM in the middle of a render: the files there are whole,
// no temporary is left, and the process ends by the signal.
TEST(VxmOutput, AnInterruptedRenderLeavesOnlyCompleteFiles) {
  for (const char* jobs : {"1", "4"}) {
    for (int signal : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string("--jobs ") + jobs + ", signal " + std::to_string(signal));
      const std::string folder = vxmtest::FreshFolder("interrupted");
      // StartVxm does not wait, so the signal can arrive while frames are being written. The range
      // is repeated to make the render long, and --start-number gives each repeat a file of its
      // own; otherwise they would fall together under the same names.
      const int pid = vxmtest::StartVxm({"render", kBounce, "--width", "480", "--jobs", jobs, "--out", folder, "--frames",
                                         "0-49,0-49,0-49,0-49", "--start-number", "0", "-q"});
      // This has to stop the test: kill with 0 signals the whole process group, and with -1 every
      // process it may reach.
      ASSERT_GT(pid, 0);
      // Until a few frames are whole.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (std::chrono::steady_clock::now() < until) {
        std::error_code error;
        // Numbering starts at 0, so this is the fourth file, which matches the four expected
        // below. The error_code form does not throw if the folder cannot be read.
        if (std::filesystem::exists(folder + "/frame_00003.png", error)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      kill(pid, signal);
      const int status = vxmtest::WaitVxm(pid);
      // The status is the raw one from wait. A process that cleaned up and then exited with a code
      // of its own would fail here; it has to die by the signal, as a shell or script expects.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
      const auto names = Names(folder);
      EXPECT_GE(names.size(), 4u);
      // Four times fifty frames make 200, so a full folder means that the signal came too late to
      // test anything.
      EXPECT_LT(names.size(), 200u) << "the render was not interrupted";
      ExpectOnlyCompleteFiles(folder);
    }
  }
}

TEST(VxmJobs, FourWorkersWriteWhatOneProcessWrites) {
  // The lists are out of order and hold repeats on purpose. Workers finish in any order, but a
  // pipe has to carry 47 first and then 0 to 9. In the second row twelve requests become the
  // folders s7 to s18, and frame 1 is written twice.
  const std::vector<std::vector<std::string>> outputs = {
      {"--out", "%OUT%/frames"},
      {"--out", "%OUT%/s%d/f.png", "--frames", "3,1,2,1,40-47", "--start-number", "7"},
      {"--out", "%OUT%/anim.webp", "--width", "160"},
      {"--out", "-", "--frames", "47,0-9,3", "--size", "100x100"},
      {"--out", "-", "--format", "png", "--frames", "0-11"},
  };
  for (const auto& output : outputs) {
    SCOPED_TRACE(output[1]);
    std::vector<std::map<std::string, std::string>> trees;
    std::vector<std::string> pipes, summaries;
    for (const char* jobs : {"1", "4"}) {
      const std::string folder = vxmtest::FreshFolder(std::string("jobs") + jobs);
      std::vector<std::string> args = {"render", kOrbit, "--jobs", jobs};
      for (std::string a : output) {
        const auto at = a.find("%OUT%");
        if (at != std::string::npos) a.replace(at, 5, folder);
        args.push_back(a);
      }
      const auto run = RunVxm(args);
      ASSERT_EQ(run.status, 0) << run.err;
      trees.push_back(Tree(folder));
      // Output that starts with the summary's first word is a summary and not picture data, so it
      // counts as an empty pipe.
      pipes.push_back(run.out.find("wrote") == 0 ? "" : run.out);
      std::string summary = run.out.find("wrote") == 0 ? run.out : run.err;
      const auto at = summary.find(folder);
      // The two folders have different names, which would make the summaries differ, so the name
      // is cut out.
      if (at != std::string::npos) summary.erase(at, folder.size());
      summaries.push_back(summary);
    }
    EXPECT_TRUE(trees[0] == trees[1]);
    // Two empty results would also be equal, so one of the places must hold something.
    EXPECT_FALSE(trees[0].empty() && pipes[0].empty());
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the raw frames.
    EXPECT_TRUE(pipes[0] == pipes[1]) << pipes[0].size() << " and " << pipes[1].size() << " bytes";
    EXPECT_EQ(summaries[0], summaries[1]);
  }
}

// Every tenth frame fails as if memory ran out: the render of 1 to 30
// stops at frame 10, after frames 1 to 9, with one process or four.
TEST(VxmJobs, AFailingFrameStopsEveryWorkerTheSameWay) {
  vxmtest::RunSettings failing;
  failing.environment = {"MARROW_DEBUG_SETTINGS=ImporterVexelForceMemError=true"};
  std::vector<std::string> errors;
  for (const char* jobs : {"1", "4"}) {
    const std::string folder = vxmtest::FreshFolder("failing");
    const auto run = RunVxm({"render", kOrbit, "--frames", "1-30", "--jobs", jobs, "--out", folder}, failing);
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> wanted;
    // The four zeros fit because the numbers stop at 9; a tenth would need one zero less.
    for (int f = 1; f <= 9; ++f) wanted.push_back("frame_0000" + std::to_string(f) + ".png");
    // Another worker may have frames after 10 ready by then, and they must not be left in the
    // folder.
    EXPECT_EQ(Names(folder), wanted) << jobs;
    errors.push_back(run.err);
    const auto pipe = RunVxm({"render", kOrbit, "--frames", "1-30", "--jobs", jobs, "--out", "-", "-q"}, failing);
    EXPECT_EQ(pipe.status, 1);
    // A raw frame is 320 * 240 * 4 = 307200 bytes, so the pipe carries 2764800: nine whole frames
    // and no byte of the tenth.
    EXPECT_EQ(pipe.out.size(), std::size_t(320) * 240 * 4 * 9);
    // Being quiet drops the summary but not the error, and the error does not depend on where the
    // frames go.
    EXPECT_EQ(pipe.err, run.err);
  }
  EXPECT_EQ(errors[0], errors[1]);
  EXPECT_NE(errors[0].find("render frame 10 failed: result 4"), std::string::npos) << errors[0];
}

TEST(VxmOutput, AnimatedWebpDeclaresATransparentCanvas) {
  const std::string folder = vxmtest::FreshFolder("webp-canvas");
  ASSERT_EQ(RunVxm({"render", kOrbit, "--frames", "0-1", "--out", folder + "/a.webp"}).status, 0);
  const auto animation = vxmtest::ReadWebp(folder + "/a.webp");
  ASSERT_TRUE(animation.ok);
  EXPECT_EQ(animation.background, 0u);
  ASSERT_EQ(RunVxm({"render", kOrbit, "--frames", "0-1", "--background", "#102030", "--out", folder + "/b.webp"}).status, 0);
  // The canvas colour is in the order blue, green, red, alpha, so #102030 reads as 30 20 10 with
  // ff for opaque.
  EXPECT_EQ(vxmtest::ReadWebp(folder + "/b.webp").background, 0x302010ffu);
}

}  // namespace

namespace {

// A transparent movie of 100 x 50: each cell shows the checkerboard inside a
// grey border, the default cell is 320 wide, and one frame is "1 frame".
TEST(VxmSheet, ACheckerboardAndABorderShowWhereFramesAreTransparent) {
  // One red pixel in the corner leaves the rest transparent. Scaled 3.2 times it covers about
  // three pixels, well away from the probes below.
  const TempMovie movie(Movie(100, 50, 3, Rect(0, 0, 1, 1, "#ff0000")));
  const std::string folder = vxmtest::FreshFolder("sheet-checker");
  const auto run = RunVxm({"sheet", movie.Path(), "--count", "1", "--out", folder + "/sheet.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The movie's 2:1 shape makes the cell 320 x 160, and six pixels on each side bring the width to
  // 332.
  EXPECT_EQ(run.out, "wrote " + folder + "/sheet.png: 1 frame, 332 x 186\n");
  const auto p = ReadPng(folder + "/sheet.png");
  ASSERT_EQ(p.width, 320 + 2 * 6);
  const int x0 = 6, y0 = 6;  // the cell's first pixel; 320 x 160
  // One pixel outside the cell on the left, and on the next line the first one past its right
  // edge.
  EXPECT_EQ(p.At(x0 - 1, y0 + 40)[0], 128);       // the border
  EXPECT_EQ(p.At(x0 + 320, y0 + 40)[0], 128);
  // Counted from the cell's corner, 20 / 8 is square 2 and 28 / 8 is square 3. Squares (2,2) and
  // (3,3) have an even sum and are light; (3,2) has an odd one and is dark.
  EXPECT_EQ(p.At(x0 + 20, y0 + 20)[0], 204);      // squares of 8 pixels
  EXPECT_EQ(p.At(x0 + 28, y0 + 20)[0], 153);
  EXPECT_EQ(p.At(x0 + 28, y0 + 28)[0], 204);
  EXPECT_EQ(p.At(x0 + 100, y0 + 200 / 2)[3], 255);  // opaque all over
}

}  // namespace

namespace {

TEST(VxmOutput, AFolderWithFramesOfAnotherRenderIsSaidToMixThem) {
  const std::string folder = vxmtest::FreshFolder("mixed");
  ASSERT_EQ(RunVxm({"render", kOrbit, "--frames", "0-4", "--out", folder}).status, 0);
  const auto again = RunVxm({"render", kOrbit, "--frames", "0-1", "--width", "64", "--out", folder});
  ASSERT_EQ(again.status, 0) << again.err;
  // Five files were there and two are written again, so three are left from the first render. It
  // is a warning only, and the status stays 0.
  EXPECT_NE(again.err.find("already holds 3 other frame files that this render does not replace"), std::string::npos)
      << again.err;
  // All five names are written again here, so nothing old remains and standard error is empty.
  EXPECT_EQ(RunVxm({"render", kOrbit, "--frames", "0-4", "--out", folder}).err, "");
}

// Only names such as a render writes count: frame_, a number, .png.
TEST(VxmOutput, OnlyFrameFilesOfAnotherRenderAreCounted) {
  const std::string folder = vxmtest::FreshFolder("mixed-names");
  // Two of these count: frame_00007.png and frame_9.png, since the number may have any count of
  // digits. The others lack the number, differ in case or in what comes first, or do not end in
  // .png.
  for (const char* name : {"frame_.png", "frame_00007.png", "frame_9.png", "frame_00008.webp", "frame_00009.pngx",
                           "Frame_00010.png", "xframe_00011.png", "clip_00012.png", "frame.png"}) {
    // The content is no PNG, so the count can rest only on the names.
    std::ofstream(folder + "/" + name) << "x";
  }
  const auto run = RunVxm({"render", kOrbit, "--frames", "0-1", "--width", "64", "--out", folder});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(folder + " already holds 2 other frame files that this render does not replace"),
            std::string::npos)
      << run.err;
  // One counted file is left, which checks the singular wording. Frames 0 and 1 from the run
  // before are replaced by the next one, so they do not count.
  std::filesystem::remove(folder + "/frame_9.png");
  const auto one = RunVxm({"render", kOrbit, "--frames", "0-1", "--width", "64", "--out", folder});
  EXPECT_NE(one.err.find(folder + " already holds 1 other frame file that this render does not replace"),
            std::string::npos)
      << one.err;
}

}  // namespace
