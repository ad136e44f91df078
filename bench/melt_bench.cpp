// The vxm producer against MLT's own Lottie producer (glaxnimate), in the real
// melt, on the same Lottie documents: frames per second and peak memory, at
// the document's own size and in a 1080p profile, into the null consumer with
// RGBA images (what either producer makes, so MLT converts nothing).
//
// A melt run pays for MLT's start and for opening every clip; neither is the
// producer's frame. The per-frame time is therefore the difference between a
// run that plays K copies of the document (K separate clips, so no frame is
// drawn only once for two of them) and a run of the same K copies cut to their
// first frame, over the frames between them. Peak memory is melt's peak
// resident size in the run that plays one copy through.
//
// The producers' runs alternate within every repetition, in an order
// that changes from one repetition to the next, so that a slow phase of the
// machine falls on both. Reported: the medians with the lowest and highest of
// the repetitions, and the ratios of medians with the range of the ratios of
// the repetitions' pairs.
//
//   melt_bench [--repetitions N] [--threads N] [--only small|medium|large] [--keep DIR]
//              [--before DIR]     (also the vxm producer of another build's MLT repository folder)
//              [--cache-mib N]    (also the vxm producer with a frame-cache budget of N MiB)
//              [--floor yes]      (also the host library drawing the same frames in this process)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "MeltDocuments.h"
#include "host/ImporterHost.h"
#include "host/StraightAlpha.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using meltbench::Recipe;

std::string gData = VXM_MLT_DATA;

// A producer measured: its MLT service and the repository folder it comes from.
struct Contender {
  std::string label, service, repository;
  std::string properties;  // set on every clip, such as cache_mib=256
};

// Small: a sticker; medium: a 720p title with a few precompositions; large: a
// 2 MB exported 1080p animation with keyframes every half second.
const Recipe kRecipes[] = {{"small", 512, 512, 60, 30, 2, 1, 2, 20, 6},
                           {"medium", 1280, 720, 120, 30, 8, 2, 4, 20, 10},
                           {"large", 1920, 1080, 240, 30, 16, 3, 8, 15, 12}};
// Copies played in the timed runs: enough frames that the difference between
// the two runs stands well above melt's start.
int CopiesOf(const Recipe& r) { return std::max(1, 240 / r.frames); }

struct Run {
  double seconds = -1;
  long peakKilobytes = 0;
};

// Runs `args` with the environment melt needs; stdout and stderr go to
// /dev/null. Answers the wall time and the peak resident size.
Run Spawn(const std::vector<std::string>& args, const std::string& repository) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "MLT_", 4) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) environment.push_back(*e);
  }
  environment.push_back("MLT_REPOSITORY=" + repository);
  environment.push_back("MLT_DATA=" + gData);
  environment.push_back("QT_QPA_PLATFORM=offscreen");  // the glaxnimate producer draws with Qt
  if (!std::getenv("DISPLAY")) environment.push_back("DISPLAY=:0");
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  Run run;
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      run.peakKilobytes = usage.ru_maxrss;
    }
  }
  posix_spawn_file_actions_destroy(&files);
  return run;
}

struct Case {
  const Recipe* recipe;
  std::string document, profile, size;
};

struct Sample {
  double framesPerSecond;
  double peakMegabytes;
};

Run Melt(const Case& c, const Contender& producer, int copies, bool firstFrameOnly, int threads) {
  std::vector<std::string> args = {VXM_MELT, "-quiet", "-profile", c.profile};
  for (int i = 0; i < copies; ++i) {
    args.push_back(producer.service + ":" + c.document);
    if (!producer.properties.empty()) args.push_back(producer.properties);
    if (firstFrameOnly) args.push_back("out=0");
  }
  for (const char* a : {"-consumer", "null", "terminate_on_pause=1", "mlt_image_format=rgba"}) args.push_back(a);
  args.push_back("real_time=" + std::to_string(-threads));
  return Spawn(args, producer.repository);
}

// The producer's own work without MLT: the host library in this process draws
// the same frames at the size MLT asks for (the movie's, or the movie's aspect
// fitted into 1080p) straight into one image and turns it to straight RGBA, as
// the producer does. Its frames per second are the floor the producer stands on.
bool MeasureHostLibrary(const Case& c, Sample& out) {
  host::HostSuites suites;
  host::ImporterHost module(VXM_MODULE_PATH, suites);
  if (module.Initialize() != 400) return false;
  bool ok = false;
  {
    host::HostFile file(module, c.document, 1);
    if (file.Open() == 0 && file.Describe() == 0) {
      const host::ClipInfo& clip = file.Clip();
      int w = clip.width, h = clip.height;
      if (c.size == "1080p") {
        const double scale = std::min(1920.0 / clip.width, 1080.0 / clip.height);
        w = int(clip.width * scale + 0.5);
        h = int(clip.height * scale + 0.5);
      }
      const bool movieSize = w == clip.width && h == clip.height;
      const float transform[3][3] = {{float(w) / float(clip.width), 0, 0}, {0, float(h) / float(clip.height), 0},
                                     {0, 0, 1}};
      const std::int32_t rect[4] = {0, 0, w, h};
      std::vector<std::uint8_t> image(std::size_t(w) * std::size_t(h) * 4);
      const int frames = CopiesOf(*c.recipe) * (c.recipe->frames - 1);
      ok = true;
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < frames && ok; ++i) {
        const int frame = 1 + i % (c.recipe->frames - 1);
        ok = (movieSize ? file.RenderIntoBuffer(frame, 1, image.data(), w * 4, w, h)
                        : file.RenderIntoBufferTransformed(frame, 1, image.data(), w * 4, transform, rect)) == 0;
        host::PremultipliedBgraToStraightRgba(image.data(), image.data(), w * h);
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      out.framesPerSecond = frames / std::max(seconds, 1e-6);
      out.peakMegabytes = 0;
    }
  }
  module.Shutdown();
  return ok;
}

bool Measure(const Case& c, const Contender& producer, int threads, Sample& out) {
  if (producer.service.empty()) return MeasureHostLibrary(c, out);
  const int copies = CopiesOf(*c.recipe);
  const Run all = Melt(c, producer, copies, false, threads);
  const Run first = Melt(c, producer, copies, true, threads);
  const Run one = copies == 1 ? all : Melt(c, producer, 1, false, threads);
  if (all.seconds < 0 || first.seconds < 0 || one.seconds < 0) return false;
  const double frames = double(copies) * (c.recipe->frames - 1);
  out.framesPerSecond = frames / std::max(all.seconds - first.seconds, 1e-6);
  out.peakMegabytes = double(one.peakKilobytes) / 1024;
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Figures {
  double median, low, high;
};
Figures Spread(const std::vector<double>& v) {
  return {Median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

void WriteProfile(const std::string& path, int width, int height, int rate) {
  std::ofstream(path) << "description=" << width << "x" << height << "\nframe_rate_num=" << rate
                      << "\nframe_rate_den=1\nwidth=" << width << "\nheight=" << height
                      << "\nprogressive=1\nsample_aspect_num=1\nsample_aspect_den=1\ndisplay_aspect_num=" << width
                      << "\ndisplay_aspect_den=" << height << "\ncolorspace=709\n";
}

bool HasProducer(const Contender& producer) {
  const std::string command = "env MLT_REPOSITORY='" + producer.repository + "' MLT_DATA='" + gData + "' '" VXM_MELT
                              "' -query producers 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  std::string listing;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) listing.append(buffer, n);
  pclose(pipe);
  return listing.find("  - " + producer.service + "\n") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = 7, threads = 1;
  std::string only, keep, before;
  std::vector<Contender> contenders = {{"vxm", "vxm", VXM_MLT_REPOSITORY, ""},
                                       {"glaxnimate", "glaxnimate", VXM_MLT_REPOSITORY, ""}};
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--repetitions") repetitions = std::max(1, std::atoi(argv[i + 1]));
    else if (option == "--threads") threads = std::max(1, std::atoi(argv[i + 1]));
    else if (option == "--only") only = argv[i + 1];
    else if (option == "--keep") keep = argv[i + 1];
    else if (option == "--floor") contenders.push_back({"host library", "", "", ""});
    else if (option == "--before") contenders.push_back({"vxm before", "vxm", argv[i + 1], ""});
    else if (option == "--cache-mib") {
      contenders.push_back({"vxm cache " + std::string(argv[i + 1]), "vxm", VXM_MLT_REPOSITORY,
                            "cache_mib=" + std::string(argv[i + 1])});
    }
  }
  for (const Contender& c : contenders) {
    if (!c.service.empty() && !HasProducer(c)) {
      std::printf("melt_bench: melt finds no %s producer in %s; nothing measured\n", c.service.c_str(),
                  c.repository.c_str());
      return 0;
    }
  }
  char folderTemplate[] = "/tmp/melt_bench.XXXXXX";
  const std::string folder = keep.empty() ? std::string(mkdtemp(folderTemplate)) : keep;
  fs::create_directories(folder);
  std::vector<Case> cases;
  for (const Recipe& r : kRecipes) {
    if (!only.empty() && only != r.name) continue;
    const std::string document = folder + "/" + r.name + ".json";
    std::ofstream(document) << meltbench::LottieWriter(r).Document();
    const std::string native = folder + "/" + r.name + ".native.profile";
    WriteProfile(native, r.width, r.height, r.rate);
    cases.push_back({&r, document, native, std::to_string(r.width) + "x" + std::to_string(r.height)});
    if (r.width != 1920 || r.height != 1080) {
      const std::string hd = folder + "/" + r.name + ".1080p.profile";
      WriteProfile(hd, 1920, 1080, r.rate);
      cases.push_back({&r, document, hd, "1080p"});
    }
  }

  const std::size_t n = contenders.size();
  std::map<std::pair<std::size_t, std::size_t>, std::vector<Sample>> samples;  // (case, contender)
  for (int rep = 0; rep < repetitions; ++rep) {
    for (std::size_t c = 0; c < cases.size(); ++c) {
      // Each contender starts a round in turn.
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t p = (k + std::size_t(rep) + c) % n;
        Sample s{};
        if (!Measure(cases[c], contenders[p], threads, s)) {
          std::fprintf(stderr, "melt_bench: melt failed on %s with %s\n", cases[c].document.c_str(),
                       contenders[p].label.c_str());
          return 1;
        }
        samples[{c, p}].push_back(s);
        std::fprintf(stderr, "repetition %d: %s %s %s: %.1f frames per second, %.1f MB\n", rep + 1,
                     cases[c].recipe->name, cases[c].size.c_str(), contenders[p].label.c_str(), s.framesPerSecond,
                     s.peakMegabytes);
      }
    }
  }

  std::printf("melt %s, real_time=-%d, %d repetitions; medians [lowest, highest]\n\n", VXM_MELT, threads,
              repetitions);
  std::printf("%-8s %-10s %5s %-14s %28s %28s\n", "document", "size", "clips", "producer", "frames per second",
              "peak memory MB (one clip)");
  struct Row {
    std::string label;
    Figures fps, memory;
    bool targets;
  };
  std::vector<Row> rows;
  const std::size_t theirs = 1;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    for (std::size_t p = 0; p < n; ++p) {
      std::vector<double> fps, memory;
      for (const Sample& s : samples[{c, p}]) {
        fps.push_back(s.framesPerSecond);
        memory.push_back(s.peakMegabytes);
      }
      const Figures f = Spread(fps), m = Spread(memory);
      std::printf("%-8s %-10s %5d %-14s %10.1f [%7.1f, %7.1f] %10.1f [%7.1f, %7.1f]\n", cases[c].recipe->name,
                  cases[c].size.c_str(), CopiesOf(*cases[c].recipe), contenders[p].label.c_str(), f.median, f.low,
                  f.high, m.median, m.low, m.high);
    }
    // Each vxm producer against glaxnimate; against the host library (the
    // producer's floor) in frames per second only, without a target.
    for (std::size_t p = 0; p < n; ++p) {
      if (p == theirs) continue;
      const bool floor = contenders[p].service.empty();
      const std::size_t numerator = floor ? 0 : p, denominator = floor ? p : theirs;
      std::vector<double> fpsRatios, memoryRatios, fps[2], memory[2];
      const auto& top = samples[{c, numerator}];
      const auto& bottom = samples[{c, denominator}];
      for (std::size_t i = 0; i < top.size(); ++i) {
        fps[0].push_back(top[i].framesPerSecond);
        fps[1].push_back(bottom[i].framesPerSecond);
        memory[0].push_back(top[i].peakMegabytes);
        memory[1].push_back(bottom[i].peakMegabytes);
        fpsRatios.push_back(top[i].framesPerSecond / bottom[i].framesPerSecond);
        memoryRatios.push_back(floor ? 0 : top[i].peakMegabytes / bottom[i].peakMegabytes);
      }
      const Figures f = Spread(fpsRatios), m = Spread(memoryRatios);
      rows.push_back({contenders[numerator].label + " / " + contenders[denominator].label + ", " +
                          cases[c].recipe->name + " " + cases[c].size,
                      {Median(fps[0]) / Median(fps[1]), f.low, f.high},
                      {floor ? 0 : Median(memory[0]) / Median(memory[1]), m.low, m.high},
                      !floor});
    }
  }
  std::printf("\n%-58s %8s %18s %8s\n", "ratio of medians (pairs' range)", "ratio", "", "target");
  for (const Row& r : rows) {
    std::printf("%-58s %8.3f [%6.3f, %6.3f] %8s%s\n", ("frames per second, " + r.label).c_str(), r.fps.median,
                r.fps.low, r.fps.high, r.targets ? ">= 1.0" : "-",
                !r.targets || r.fps.median >= 1.0 ? "" : "  MISSED");
    if (!r.targets) continue;
    std::printf("%-58s %8.3f [%6.3f, %6.3f] %8s%s\n", ("peak memory, " + r.label).c_str(), r.memory.median,
                r.memory.low, r.memory.high, "<= 1.0", r.memory.median <= 1.0 ? "" : "  MISSED");
  }
  if (keep.empty()) fs::remove_all(folder);
  return 0;  // figures are reported, not enforced: timings vary by machine
}
