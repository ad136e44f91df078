/*
 * Starts the vxm program as a child process with both output streams sent to files, and reads
 * those files and the pictures it wrote back into memory. RunVxm and both StartVxm forms go
 * through Spawn: RunVxm waits at once, while a started child is collected later by handing its pid
 * to WaitVxm. Stream files and test folders lie below one folder named by process id, and running
 * counters in the file names keep one run's streams apart from the next.
 */
#include "RunVxm.h"

#include <fcntl.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>
#include <webp/demux.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vxmtest {
namespace {

// This process's own folder: test programs run side by side.
std::string ProcessFolder() {
  // The initializer runs once, on the first call, so the folder exists before a path below it is
  // handed out.
  static const std::string folder = [] {
    const std::string path = testing::TempDir() + "vxm_tests_" + std::to_string(getpid());
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// Binary mode keeps the bytes as written; a file that cannot be opened reads as an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

namespace {

// Answers the child's pid, or -1 when fork fails; the caller has to wait for the child.
pid_t Spawn(const std::vector<std::string>& args, const RunSettings& settings, const std::string& outPath,
            const std::string& errPath) {
  std::vector<char*> argv;
  std::string program = VXM_PROGRAM;
  argv.push_back(program.data());
  // execv wants writable char pointers, so argv points into these copies, which must not be
  // resized or destroyed before the call.
  std::vector<std::string> copies(args);
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables(settings.environment);
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    // putenv keeps the pointer instead of copying the text, so the strings must live until execv.
    for (std::string& v : variables) putenv(v.data());
    // A limit of 0 is a real limit. The limit and the ignored signal both survive execv, so they
    // hold for vxm itself.
    if (settings.fileSizeLimit >= 0) {
      // A write past the limit fails with EFBIG rather than ending the process.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{rlim_t(settings.fileSizeLimit), rlim_t(settings.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and stream buffers inherited
    // from the test process.
    _exit(127);
  }
  return child;
}

std::string StreamPath(const char* which, int number) {
  return ProcessFolder() + "/streams_" + std::to_string(number) + which;
}

}  // namespace

Run RunVxm(const std::vector<std::string>& args) { return RunVxm(args, RunSettings{}); }

Run RunVxm(const std::vector<std::string>& args, const RunSettings& settings) {
  static int counter = 0;
  ++counter;
  const std::string outPath = settings.standardOutput.empty() ? StreamPath(".out", counter) : settings.standardOutput;
  const std::string errPath = StreamPath(".err", counter);
  const pid_t child = Spawn(args, settings, outPath, errPath);
  Run run;
  int status = 0;
  // Status stays -1 when the fork or wait fails or a signal ended vxm; an ordinary exit with 2
  // gives 2.
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (settings.standardOutput.empty()) run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  return run;
}

int StartVxm(const std::vector<std::string>& args) {
  // This counter also starts at 1, so the different suffix is what keeps these files apart from
  // RunVxm's.
  static int counter = 0;
  ++counter;
  return int(Spawn(args, RunSettings{}, StreamPath(".started.out", counter), StreamPath(".started.err", counter)));
}

int StartVxm(const std::vector<std::string>& args, const std::string& errPath) {
  static int counter = 0;
  ++counter;
  return int(Spawn(args, RunSettings{}, StreamPath(".started-own.out", counter), errPath));
}

// The answer is the raw wait status, to be taken apart with WIFEXITED and its kin, or -1 when the
// wait fails.
int WaitVxm(int pid) {
  int status = 0;
  return waitpid(pid_t(pid), &status, 0) == pid_t(pid) ? status : -1;
}

PngImage ReadPng(const std::string& path) {
  PngImage picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  picture.channels = PNG_IMAGE_PIXEL_CHANNELS(image.format);
  image.format = picture.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows. Width and height are set only after this
  // succeeds, so a failed read leaves width 0.
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return PngImage{};
  picture.width = int(image.width);
  picture.height = int(image.height);
  return picture;
}

Animation ReadWebp(const std::string& path) {
  Animation animation;
  const std::string bytes = Slurp(path);
  // The decoder reads from this memory without a copy, so bytes must outlive it.
  WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return animation;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (!decoder) return animation;
  WebPAnimInfo info;
  if (WebPAnimDecoderGetInfo(decoder, &info)) {
    animation.width = int(info.canvas_width);
    animation.height = int(info.canvas_height);
    animation.background = info.bgcolor;
    animation.ok = true;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
      std::uint8_t* frame = nullptr;
      int timestamp = 0;
      // A frame that fails to decode clears ok but leaves the count and timestamps of the frames
      // before it.
      if (!WebPAnimDecoderGetNext(decoder, &frame, &timestamp)) {
        animation.ok = false;
        break;
      }
      animation.timestamps.push_back(timestamp);
      ++animation.frames;
    }
  }
  WebPAnimDecoderDelete(decoder);
  return animation;
}

// Whatever an earlier call with the same name left is deleted, so tests that need their files at
// the same time need different names.
std::string FreshFolder(const std::string& name) {
  const std::string path = ProcessFolder() + "/" + name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

}  // namespace vxmtest
