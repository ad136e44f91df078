// The vxm producer inside the real melt command: frames, sizes, rates, several
// movies in one run, and failures, checked against the module's own frames
// rendered here through the host library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "host/ImporterHost.h"
#include "host/StraightAlpha.h"
#include "support/Containers.h"
#include "support/PictureExport.h"
#include "support/TempMovie.h"
#include "vexelplayer/VexelPlayerControl.h"

namespace {

using Frame = std::vector<std::uint8_t>;  // straight RGBA, rows top-down

const std::string kSamples = VXM_SAMPLES;
const std::string kBadMovies = VXM_BAD_MOVIES;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

struct MeltRun {
  int status;
  std::string output;  // standard output and error
};

// Runs `program` (melt by default) with the build's repository folder;
// `environment` goes before it.
MeltRun Melt(const std::string& arguments, const std::string& environment = "", const std::string& program = VXM_MELT) {
  const std::string command = "env MLT_REPOSITORY=" + Quoted(VXM_MLT_REPOSITORY) + " MLT_DATA=" +
                              Quoted(VXM_MLT_DATA) + " " + VXM_MELT_ENVIRONMENT + " " + environment + " " +
                              Quoted(program) + " " + arguments + " 2>&1";
  MeltRun run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) run.output.append(chunk, n);
  run.status = pclose(pipe);
  return run;
}

std::string TempPath(const std::string& name) {
  return testing::TempDir() + "vxm_mlt_" + std::to_string(::getpid()) + "_" + name;
}

// A profile file of the given size and rate with square pixels.
std::string Profile(const std::string& name, int width, int height, int rateNum, int rateDen = 1) {
  const std::string path = TempPath(name + ".profile");
  std::ofstream(path) << "description=" << name << "\nframe_rate_num=" << rateNum << "\nframe_rate_den=" << rateDen
                      << "\nwidth=" << width << "\nheight=" << height
                      << "\nprogressive=1\nsample_aspect_num=1\nsample_aspect_den=1\ndisplay_aspect_num=" << width
                      << "\ndisplay_aspect_den=" << height << "\ncolorspace=709\n";
  return path;
}

// Renders `producers` with melt into raw RGBA frames of `width` x `height`.
std::vector<Frame> RenderRaw(const std::string& producers, int width, int height, const std::string& profile = "",
                             const std::string& consumerOptions = "", std::string* output = nullptr,
                             const std::string& environment = "") {
  const std::string raw = TempPath("frames.rgba");
  std::remove(raw.c_str());
  const MeltRun run = Melt((profile.empty() ? "" : "-profile " + Quoted(profile) + " ") + producers +
                       " -consumer avformat:" + Quoted(raw) +
                       " f=rawvideo vcodec=rawvideo pix_fmt=rgba an=1 " + consumerOptions, environment);
  if (output) *output = run.output;
  EXPECT_EQ(run.status, 0) << run.output;
  std::ifstream in(raw, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(raw.c_str());
  const std::size_t frameBytes = std::size_t(width) * std::size_t(height) * 4;
  EXPECT_EQ(bytes.size() % frameBytes, 0u) << "not whole " << width << " x " << height << " frames";
  std::vector<Frame> frames;
  for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    frames.emplace_back(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + frameBytes));
  }
  return frames;
}

// The module's frames as this process renders them through the host library.
class Reference {
 public:
  Reference() : host(VXM_MODULE_PATH, suites) { EXPECT_EQ(host.Initialize(), 400); }
  ~Reference() {
    files.clear();
    host.Shutdown();
  }
  host::HostFile& Open(const std::string& path) {
    files.push_back(std::make_unique<host::HostFile>(host, path, std::int32_t(files.size() + 1)));
    EXPECT_EQ(files.back()->Open(), 0);
    EXPECT_EQ(files.back()->Describe(), 0);
    return *files.back();
  }
  // At the movie's size, by time.
  Frame At(host::HostFile& file, int frame) {
    const host::ClipInfo& c = file.Clip();
    TPixHandle tpix = nullptr;
    EXPECT_EQ(file.RenderByTime(c.TimeOfFrame(frame, suites.TicksPerSecond()), c.width, c.height, tpix), 0);
    const host::TPix* pix = host::HostSuites::Of(tpix);
    Frame out(std::size_t(c.width) * std::size_t(c.height) * 4);
    for (int y = 0; y < c.height; ++y) {
      host::PremultipliedBgraToStraightRgba(pix->Row(y), out.data() + std::size_t(y) * std::size_t(c.width) * 4,
                                            c.width);
    }
    suites.Release(tpix);
    return out;
  }
  // Drawn at `width` x `height` through a scaling transform.
  Frame Scaled(host::HostFile& file, int frame, int width, int height) {
    const host::ClipInfo& c = file.Clip();
    std::vector<std::uint8_t> bottomUp(std::size_t(width) * std::size_t(height) * 4);
    const float scale[3][3] = {{float(width) / float(c.width), 0, 0}, {0, float(height) / float(c.height), 0}, {0, 0, 1}};
    const std::int32_t rect[4] = {0, 0, width, height};
    EXPECT_EQ(file.RenderIntoBufferTransformed(frame, 1, bottomUp.data(), width * 4, scale, rect), 0);
    Frame out(bottomUp.size());
    for (int y = 0; y < height; ++y) {
      host::PremultipliedBgraToStraightRgba(bottomUp.data() + std::size_t(height - 1 - y) * std::size_t(width) * 4,
                                            out.data() + std::size_t(y) * std::size_t(width) * 4, width);
    }
    return out;
  }

 private:
  host::HostSuites suites;
  host::ImporterHost host;
  std::vector<std::unique_ptr<host::HostFile>> files;
};

const std::uint8_t* Pixel(const Frame& f, int width, int x, int y) {
  return f.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
}

class Melted : public testing::Test {
 protected:
  const std::string orbit = kSamples + "/orbit.vxm";  // 320 x 240, 48 frames at 24 per second
};

TEST_F(Melted, RendersTheMoviesFramesAtItsSize) {
  const std::vector<Frame> frames = RenderRaw(Quoted(orbit) + " out=9", 320, 240);
  ASSERT_EQ(frames.size(), 10u);
  // Frame 0: the stage's corner is uncovered, so transparent; inside the
  // red rectangle at (20, 30) its fill, #e04030 at 0.85 opacity, straight.
  const std::uint8_t* corner = Pixel(frames[0], 320, 0, 0);
  EXPECT_EQ(std::vector<int>(corner, corner + 4), (std::vector<int>{0, 0, 0, 0}));
  const std::uint8_t* fill = Pixel(frames[0], 320, 40, 50);
  EXPECT_NEAR(fill[0], 0xe0, 1);
  EXPECT_NEAR(fill[1], 0x40, 1);
  EXPECT_NEAR(fill[2], 0x30, 1);
  EXPECT_NEAR(fill[3], 217, 1);
  Reference reference;
  host::HostFile& file = reference.Open(orbit);
  for (int f = 0; f < 10; ++f) EXPECT_TRUE(frames[std::size_t(f)] == reference.At(file, f)) << "frame " << f;
}

// In and out points seek; several consumer threads still give every frame in
// order, drawn straight into MLT's images or, with a cache budget, through the
// host's frame cache.
TEST_F(Melted, SeeksToAnyPosition) {
  struct Case {
    const char* producer;
    const char* consumer;
    int first, count;
  } const cases[] = {
      {"in=30 out=35", "", 30, 6},
      {"in=47 out=47", "", 47, 1},
      {"in=5 out=24", "real_time=-3", 5, 20},
      {"in=30 out=35 cache_mib=64", "", 30, 6},
      {"in=5 out=24 cache_mib=64", "real_time=-3", 5, 20},
  };
  Reference reference;
  host::HostFile& file = reference.Open(orbit);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.producer) + " " + c.consumer);
    const std::vector<Frame> frames = RenderRaw(Quoted(orbit) + " " + c.producer, 320, 240, "", c.consumer);
    ASSERT_EQ(frames.size(), std::size_t(c.count));
    for (int i = 0; i < c.count; ++i) {
      EXPECT_TRUE(frames[std::size_t(i)] == reference.At(file, c.first + i)) << "position " << i;
    }
  }
}

// At another profile rate the movie keeps its speed: frames repeat or are skipped.
TEST_F(Melted, MapsProfileRatesToTheMoviesFrames) {
  struct Case {
    int rate;
    std::vector<int> frames;
  } const cases[] = {{48, {0, 0, 1, 1, 2, 2}}, {12, {0, 2, 4, 6}}};
  Reference reference;
  host::HostFile& file = reference.Open(orbit);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " frames per second");
    const std::string profile = Profile("rate" + std::to_string(c.rate), 320, 240, c.rate);
    const std::vector<Frame> frames =
        RenderRaw(Quoted(orbit) + " out=" + std::to_string(c.frames.size() - 1), 320, 240, profile);
    ASSERT_EQ(frames.size(), c.frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_TRUE(frames[i] == reference.At(file, c.frames[i])) << "position " << i;
    }
  }
}

// A movie that shows its frame number in decimal: row d (from the top) of a
// 20 x 10 stage holds a 2 x 2 red square in column (frame ÷ 10^d) mod 10.
// Each square holds still or steps by whole columns from keyframe to keyframe,
// so every frame is drawn on whole pixels.
std::string CountingMovie(int frames, const std::string& rate) {
  std::string shapes;
  for (int digit = 0, unit = 1; digit < 5; ++digit, unit *= 10) {
    std::string keyframes;
    auto key = [&](int frame, int column) {
      keyframes += (keyframes.empty() ? "" : ",") + std::string(R"({"frame":)") + std::to_string(frame) +
                   R"(,"x":)" + std::to_string(2 * column) + R"(,"y":)" + std::to_string(2 * digit) + "}";
    };
    // Units count up across each ten frames; higher digits hold for `unit` frames.
    const int span = unit == 1 ? 10 : unit;
    for (int first = 0; first < frames; first += span) {
      const int last = std::min(first + span - 1, frames - 1);
      const int column = unit == 1 ? 0 : first / unit % 10;
      key(first, column);
      if (last > first) key(last, unit == 1 ? last - first : column);
    }
    shapes += std::string(shapes.empty() ? "" : ",") +
              R"({"type":"rect","width":2,"height":2,"fill":"#ff0000","keyframes":[)" + keyframes + "]}";
  }
  return R"({"format":"vxm","version":1,"width":20,"height":10,"frameRate":)" + rate +
         R"(,"frameCount":)" + std::to_string(frames) + R"(,"shapes":[)" + shapes + "]}";
}

// The number a frame of CountingMovie shows, or -1 where a row holds no
// square on whole pixels.
int CountShown(const Frame& f) {
  int number = 0;
  for (int digit = 4; digit >= 0; --digit) {
    int column = -1;
    for (int c = 0; c < 10; ++c) {
      if (Pixel(f, 20, 2 * c, 2 * digit)[3] == 255 && Pixel(f, 20, 2 * c + 1, 2 * digit + 1)[3] == 255) column = c;
    }
    if (column < 0) return -1;
    number = number * 10 + column;
  }
  return number;
}

// 23.976 and 24000/1001 are one rate: position n shows frame n, hours in.
TEST_F(Melted, AMovieAt23976InA24000Over1001ProfileShowsFrameNAtPositionN) {
  const int frames = 10001;
  const testsupport::TempMovie movie(CountingMovie(frames, "23.976"), "counting");
  const MeltRun xml = Melt(Quoted(movie.Path()) + " -consumer xml");
  EXPECT_NE(xml.output.find("<property name=\"meta.media.frame_rate_num\">2997</property>"), std::string::npos);
  EXPECT_NE(xml.output.find("<property name=\"meta.media.frame_rate_den\">125</property>"), std::string::npos);
  const std::vector<Frame> shown =
      RenderRaw(Quoted(movie.Path()), 20, 10, Profile("ntsc_film", 20, 10, 24000, 1001), "real_time=-4");
  ASSERT_EQ(shown.size(), std::size_t(frames));
  int wrong = 0, firstWrong = -1;
  for (int n = 0; n < frames; ++n) {
    if (CountShown(shown[std::size_t(n)]) == n) continue;
    if (wrong++ == 0) firstWrong = n;
  }
  EXPECT_EQ(wrong, 0) << "first at position " << firstWrong << ", which shows "
                      << (firstWrong >= 0 ? CountShown(shown[std::size_t(firstWrong)]) : 0);
}

TEST_F(Melted, ReportsLengthRateAndSizeToTheXmlConsumer) {
  struct Case {
    const char* movie;
    const char* profile;  // empty: melt takes the profile from the clip
    int length, rateNum, rateDen, width, height;  // rate 0: none reported
  } const cases[] = {
      {"orbit.vxm", "", 48, 24, 1, 320, 240},
      {"large.vxm", "", 60, 30, 1, 1920, 1080},
      {"norate.vxm", "", 10, 20, 1, 160, 120},  // no rate in the file: the module's 20
      {"still.vxm", "", 15000, 0, 0, 200, 150},  // a still: MLT's default length, no rate
      {"orbit.vxm", "dv_pal", 50, 24, 1, 320, 240},        // 2 s at 25 per second
      {"orbit.vxm", "atsc_1080p_2398", 48, 24, 1, 320, 240},  // 24 and 24000/1001 are one rate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.movie) + " " + c.profile);
    const std::string profile = *c.profile ? std::string("-profile ") + c.profile + " " : std::string();
    const MeltRun run = Melt(profile + Quoted(kSamples + "/" + c.movie) + " -consumer xml");
    ASSERT_EQ(run.status, 0) << run.output;
    auto property = [&](const std::string& name) {
      std::smatch m;
      const std::regex pattern("<property name=\"" + std::regex_replace(name, std::regex("\\."), "\\.") +
                               "\">([^<]*)</property>");
      return std::regex_search(run.output, m, pattern) ? m[1].str() : std::string("(none)");
    };
    EXPECT_EQ(property("mlt_service"), "vxm");
    EXPECT_EQ(property("length"), std::to_string(c.length));
    std::smatch span;  // the clip's own in and out points, as a project keeps them
    const std::regex producerSpan("<producer id=\"[^\"]*\" in=\"(-?[0-9]+)\" out=\"(-?[0-9]+)\"");
    ASSERT_TRUE(std::regex_search(run.output, span, producerSpan)) << run.output;
    EXPECT_EQ(span[1].str(), "0");
    EXPECT_EQ(span[2].str(), std::to_string(c.length - 1));
    EXPECT_EQ(property("meta.media.frame_rate_num"), c.rateNum ? std::to_string(c.rateNum) : "(none)");
    EXPECT_EQ(property("meta.media.frame_rate_den"), c.rateDen ? std::to_string(c.rateDen) : "(none)");
    EXPECT_EQ(property("meta.media.width"), std::to_string(c.width));
    EXPECT_EQ(property("meta.media.height"), std::to_string(c.height));
    // What an editor saves with the clip and reads back: square pixels, whole
    // (not interlaced) frames, one video stream of the module's own codec, and
    // any position may be asked for.
    const std::pair<const char*, const char*> fixed[] = {
        {"progressive", "1"},
        {"meta.media.progressive", "1"},
        {"seekable", "1"},
        {"aspect_ratio", "1"},
        {"meta.media.sample_aspect_num", "1"},
        {"meta.media.sample_aspect_den", "1"},
        {"meta.media.colorspace", "709"},
        {"meta.media.nb_streams", "1"},
        {"meta.media.0.stream.type", "video"},
        {"meta.media.0.codec.name", "vxm"},
    };
    for (const auto& [name, value] : fixed) EXPECT_EQ(property(name), value) << name;
  }
}

// A one-frame movie is a still image: it lasts as long as an editor stretches
// it, at any profile rate, and every position shows its frame.
TEST_F(Melted, AStillLastsAsLongAsItIsStretched) {
  const std::string still = kSamples + "/still.vxm";  // 200 x 150, one frame
  Reference reference;
  host::HostFile& file = reference.Open(still);
  const Frame expected = reference.At(file, 0);
  for (int rate : {25, 30, 60}) {
    SCOPED_TRACE(std::to_string(rate) + " frames per second");
    const std::vector<Frame> frames =
        RenderRaw(Quoted(still) + " out=0 " + Quoted(still) + " in=999 out=1000", 200, 150,
                  Profile("still" + std::to_string(rate), 200, 150, rate));
    ASSERT_EQ(frames.size(), 3u);  // positions 0, 999 and 1000
    for (const Frame& f : frames) EXPECT_TRUE(f == expected);
  }
}

// A Lottie document plays through the same producer, also when named by the service.
TEST_F(Melted, PlaysLottieDocumentsThroughTheSameProducer) {
  const std::string nested = kSamples + "/nested.json";  // 400 x 300, 60 frames at 29.97 per second
  std::string output;
  const std::vector<Frame> frames = RenderRaw(Quoted("vxm:" + nested) + " in=20 out=24", 400, 300, "", "", &output);
  ASSERT_EQ(frames.size(), 5u) << output;
  Reference reference;
  host::HostFile& file = reference.Open(nested);
  ASSERT_EQ(file.Clip().FrameCount(), 60);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(frames[std::size_t(i)] == reference.At(file, 20 + i)) << "frame " << 20 + i;
  EXPECT_FALSE(frames[0] == frames[4]);  // the animation moves
}

// The loader dictionary names the producer for Lottie's file names: a plain
// document, a dotLottie and a Telegram sticker give the module's frames.
TEST_F(Melted, TakesLottieDotLottieAndTgsFilesByName) {
  const std::string plain = kSamples + "/bounce.json";  // 1920 x 1080, 50 frames at 25 per second
  const std::string bounce = testsupport::ReadFile(plain);
  const testsupport::TempMovie lottie(testsupport::DotLottie(bounce, "bounce"), "anim", ".lottie");
  const testsupport::TempMovie tgs(testsupport::Gzip(bounce), "anim", ".tgs");
  const testsupport::TempMovie upper(testsupport::Gzip(bounce), "anim", ".TGS");
  Reference reference;
  host::HostFile& file = reference.Open(plain);
  for (const std::string& movie : {plain, lottie.Path(), tgs.Path(), upper.Path()}) {
    SCOPED_TRACE(movie);
    const MeltRun xml = Melt(Quoted(movie) + " -consumer xml");
    EXPECT_NE(xml.output.find("<property name=\"mlt_service\">vxm</property>"), std::string::npos) << xml.output;
    EXPECT_NE(xml.output.find("<property name=\"length\">50</property>"), std::string::npos) << xml.output;
    const std::vector<Frame> frames = RenderRaw(Quoted(movie) + " in=20 out=22", 1920, 1080);
    ASSERT_EQ(frames.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(frames[std::size_t(i)] == reference.At(file, 20 + i)) << "frame " << 20 + i;
  }
}

// An export with its picture in a folder beside it, its dotLottie and its
// Telegram sticker play through melt as the module draws the export.
TEST_F(Melted, PlaysAPictureBesideInsideOrEmbeddedAlike) {
  using testsupport::PictureExport;
  const PictureExport exported;
  Reference reference;
  host::HostFile& file = reference.Open(exported.json);
  const Frame expected = reference.At(file, 3);
  for (const auto& known : PictureExport::kKnown) {
    const std::uint8_t* p = Pixel(expected, PictureExport::kWidth, known.x, known.y);
    const std::uint32_t argb = std::uint32_t(p[3]) << 24 | (p[3] ? std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2] : 0);
    EXPECT_TRUE(PictureExport::Near(argb, known.colour)) << std::hex << argb << " at " << std::dec << known.x;
  }
  for (const std::string& movie : {exported.json, exported.lottie, exported.tgs}) {
    SCOPED_TRACE(movie);
    const std::vector<Frame> frames =
        RenderRaw(Quoted(movie) + " in=3 out=3", PictureExport::kWidth, PictureExport::kHeight,
                  Profile("pictures", PictureExport::kWidth, PictureExport::kHeight, 25, 1));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0] == expected);
  }
}

// JSON that is no movie goes on to the producers MLT's own dictionary names
// for it: a dictionary made by the build's tool from one that gives *.json
// to the colour producer, in a data folder of its own.
TEST_F(Melted, OtherJsonGoesToMltsOwnProducersNext) {
  namespace fs = std::filesystem;
  const fs::path data = TempPath("data");
  fs::remove_all(data);
  fs::create_directories(data / "core");
  for (const auto& entry : fs::directory_iterator(VXM_MLT_DATA)) {
    if (entry.path().filename() != "core") fs::create_directory_symlink(entry.path(), data / entry.path().filename());
  }
  for (const auto& entry : fs::directory_iterator(fs::path(VXM_MLT_DATA) / "core")) {
    if (entry.path().filename() != "loader.dict") fs::create_symlink(entry.path(), data / "core" / entry.path().filename());
  }
  const std::string system = TempPath("system.dict");
  std::ofstream(system) << "*.json=color\n*=avformat\n";
  const MeltRun made = Melt(Quoted(VXM_MODULE_PATH) + " " + Quoted(system) + " " + Quoted((data / "core/loader.dict").string()),
                            "KILN_ALERTS_QUIET=1", VXM_MLT_LOADER_DICT);
  ASSERT_EQ(made.status, 0) << made.output;
  std::ifstream madeDict(data / "core/loader.dict");
  std::vector<std::string> lines;
  for (std::string line; std::getline(madeDict, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"*.vxm=vxm", "*.json=vxm,color", "*.lottie=vxm", "*.tgs=vxm", "*=avformat"}));

  const testsupport::TempMovie other("{\"name\":\"not a movie\",\"values\":[1,2,3]}", "other", ".json");
  const MeltRun refused = Melt(Quoted(other.Path()) + " -consumer xml", "MLT_DATA=" + Quoted(data.string()));
  EXPECT_EQ(refused.status, 0) << refused.output;
  EXPECT_NE(refused.output.find("open " + other.Path() + " failed: result 5"), std::string::npos) << refused.output;
  EXPECT_NE(refused.output.find("<property name=\"mlt_service\">color</property>"), std::string::npos) << refused.output;
  const MeltRun taken = Melt(Quoted(kSamples + "/bounce.json") + " -consumer xml", "MLT_DATA=" + Quoted(data.string()));
  EXPECT_NE(taken.output.find("<property name=\"mlt_service\">vxm</property>"), std::string::npos) << taken.output;
  fs::remove_all(data);
  std::remove(system.c_str());
}

// MLT's Qt module (glaxnimate, qtblend) insists on a display being named; Qt's
// offscreen platform then draws without one.
const std::string kQtOffscreen = "DISPLAY=:offscreen QT_QPA_PLATFORM=offscreen";

// With the build's own dictionary, made from the installed MLT's: a Lottie
// document the engine refuses (its picture is missing), plain, as dotLottie
// or as a Telegram sticker, is refused by vxm with the engine's reason and
// goes on to glaxnimate, the producer MLT's dictionary names for it.
TEST_F(Melted, RefusedLottieGoesOnToGlaxnimate) {
  auto jsonLine = [](const std::string& path) {
    std::ifstream dict(path);
    for (std::string line; std::getline(dict, line);) {
      if (line.rfind("*.json=", 0) == 0) return line;
    }
    return std::string();
  };
  const std::string installed = jsonLine(VXM_SYSTEM_MLT_DICT);
  if (installed.find("glaxnimate") == std::string::npos) {
    GTEST_SKIP() << "the installed MLT names no glaxnimate for *.json";
  }
  EXPECT_EQ(jsonLine(std::string(VXM_MLT_DATA) + "/core/loader.dict"), "*.json=vxm," + installed.substr(7));
  const std::string missing =
      R"({"v":"5.7.0","fr":25,"ip":0,"op":10,"w":64,"h":48,)"
      R"("layers":[{"ty":2,"ind":1,"refId":"pic","ip":0,"op":10,"st":0,"ks":{}}],)"
      R"("assets":[{"id":"pic","w":10,"h":10,"u":"images/","p":"missing.png","e":0}]})";
  struct Case {
    std::string text, extension, reason;
  } const cases[] = {
      {missing, ".json", "no file at \"images/missing.png\""},
      {testsupport::DotLottie(missing, "anim"), ".lottie", "not among the dotLottie file's pictures"},
      {testsupport::Gzip(missing), ".tgs", "a Telegram sticker holds only pictures embedded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const testsupport::TempMovie movie(c.text, "refused", c.extension);
    // glaxnimate deletes its image nodes as another type than they were made
    // (in MLT's module, uninstrumented), which the address sanitizer's
    // preloaded runtime would report in these runs.
    const MeltRun run =
        Melt(Quoted(movie.Path()) + " -consumer xml", kQtOffscreen + " ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("open " + movie.Path() + " failed: result 5"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("<property name=\"mlt_service\">glaxnimate</property>"), std::string::npos)
        << run.output;
  }
}

// Four times the movie's size: the engine draws at that size, so an edge is
// one step from clear to covered where a scaled-up frame ramps over pixels.
TEST_F(Melted, DrawsLargerProfilesSharp) {
  const int width = 1280, height = 960;
  const std::vector<Frame> frames =
      RenderRaw(Quoted(orbit) + " out=0", width, height, Profile("large", width, height, 24));
  ASSERT_EQ(frames.size(), 1u);
  Reference reference;
  host::HostFile& file = reference.Open(orbit);
  EXPECT_TRUE(frames[0] == reference.Scaled(file, 0, width, height));
  // Row 220 crosses the rectangle's left outline, 80 pixels in at this scale.
  int partial = 0;
  for (int x = 60; x < 80; ++x) {
    const int alpha = Pixel(frames[0], width, x, 220)[3];
    partial += alpha > 0 && alpha < 255;
  }
  EXPECT_LE(partial, 1);
  EXPECT_EQ(Pixel(frames[0], width, 60, 220)[3], 0);
  EXPECT_EQ(Pixel(frames[0], width, 79, 220)[3], 255);
}

TEST_F(Melted, TwoMoviesInOneRunEachShowTheirOwnFrames) {
  const testsupport::TempMovie square(testsupport::MovingSquareMovie(320, 240, 11, 24), "square");
  const std::vector<Frame> frames =
      RenderRaw(Quoted(orbit) + " in=10 out=14 " + Quoted(square.Path()) + " out=4", 320, 240,
                Profile("orbit", 320, 240, 24));
  ASSERT_EQ(frames.size(), 10u);
  Reference reference;
  host::HostFile& orbitFile = reference.Open(orbit);
  host::HostFile& squareFile = reference.Open(square.Path());
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(frames[std::size_t(i)] == reference.At(orbitFile, 10 + i)) << "orbit, position " << i;
    EXPECT_TRUE(frames[std::size_t(5 + i)] == reference.At(squareFile, i)) << "square, position " << i;
  }
  // The square's movie: red square at x = 2 × frame, y = 5, on green.
  const std::uint8_t* red = Pixel(frames[7], 320, 4 + 5, 10);
  EXPECT_EQ(std::vector<int>(red, red + 4), (std::vector<int>{255, 0, 0, 255}));
}

TEST_F(Melted, RefusedMovieFailsToOpenWithTheModulesReason) {
  for (const char* name : {"truncated.vxm", "bad-colour.vxm", "unknown-version.vxm", "negative-rate.vxm"}) {
    SCOPED_TRACE(name);
    const std::string path = kBadMovies + "/" + name;
    std::string reason;
    for (const auto& d : vexel::control::CheckMovie(path)) {
      if (d.severity == vexel::control::Diagnostic::Severity::kError) {
        reason = d.message;
        break;
      }
    }
    ASSERT_FALSE(reason.empty()) << "the checker finds nothing wrong";
    const MeltRun run = Melt(Quoted(path) + " -consumer xml");
    EXPECT_NE(run.output.find("vxm] " + path), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("open " + path + " failed: result 5"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(reason), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Failed to load"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("<property name=\"mlt_service\">vxm"), std::string::npos) << run.output;
  }
}

// Frames of `movie` as the vxm command renders them with `options`, raw
// straight RGBA of `width` x `height`.
std::vector<Frame> VxmFrames(const std::string& movie, const std::string& options, int width, int height) {
  const std::string raw = TempPath("vxm.rgba");
  const std::string command = Quoted(VXM_PROGRAM) + " render " + Quoted(movie) + " " + options +
                              " --out - --pix-fmt rgba -q > " + Quoted(raw);
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(raw, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(raw.c_str());
  const std::size_t frameBytes = std::size_t(width) * std::size_t(height) * 4;
  std::vector<Frame> frames;
  for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    frames.emplace_back(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + frameBytes));
  }
  EXPECT_FALSE(frames.empty()) << command;
  return frames;
}

// Projects written the way the editors save them (tests/mlt/projects/),
// rendered by melt: each position shows the vxm command's frame of the clip
// there, composited as the editor composites that track.
TEST_F(Melted, RendersTheEditorsProjects) {
  const std::string still = kSamples + "/still.vxm";  // 200 x 150, drawn at the profile's 320 x 240
  // orbit.vxm's frames for Kdenlive's 25-per-second cut from position 10 to 29.
  std::string atTwentyFive;
  for (int n = 10; n < 30; ++n) atTwentyFive += (n > 10 ? "," : "") + std::to_string(n * 24 / 25);
  struct Segment {
    std::string movie, options;
    int positions;  // the options give one frame, or one frame a position
  };
  struct Case {
    const char* project;
    std::string arguments, environment;
    std::vector<Segment> segments;
  } const cases[] = {
      // Shotcut's bottom track does not blend: its frames are the clip's own, alpha and all.
      {"shotcut.mlt", "", "", {{orbit, "--frames 10-24", 15}, {still, "--size 320x240", 96}}},
      // Kdenlive blends every track over its black track; its project runs twenty minutes on.
      {"kdenlive.kdenlive",
       "out=144",
       kQtOffscreen,
       {{orbit, "--frames " + atTwentyFive + " --background black", 20},
        {still, "--size 320x240 --background black", 125}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project);
    std::string output;
    const std::vector<Frame> frames = RenderRaw(Quoted(std::string(VXM_MLT_PROJECTS) + "/" + c.project) + " " +
                                                    c.arguments, 320, 240, "", "", &output, c.environment);
    std::vector<Frame> expected;
    for (const Segment& s : c.segments) {
      const std::vector<Frame> rendered = VxmFrames(s.movie, s.options, 320, 240);
      ASSERT_TRUE(rendered.size() == 1 || rendered.size() >= std::size_t(s.positions)) << s.movie << " " << s.options;
      for (int i = 0; i < s.positions; ++i) expected.push_back(rendered[rendered.size() == 1 ? 0 : std::size_t(i)]);
    }
    ASSERT_EQ(frames.size(), expected.size()) << output;
    int wrong = 0, firstWrong = -1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (frames[i] == expected[i]) continue;
      if (wrong++ == 0) firstWrong = int(i);
    }
    EXPECT_EQ(wrong, 0) << "first at position " << firstWrong;
  }
}

// A project whose clip the engine refuses: every time MLT's XML loader tries
// the clip, melt's log gives the engine's reason; the producer makes no clip,
// and the loader stands MLT's own placeholder in its place, as for any clip it
// does not open.
TEST_F(Melted, ARefusedMovieInAProjectGivesTheEnginesReasonAndNoClip) {
  const std::string movie = std::string(VXM_MLT_PROJECTS) + "/../../corpus/movies/bad-colour.vxm";
  std::string reason;
  for (const auto& d : vexel::control::CheckMovie(movie)) {
    if (d.severity == vexel::control::Diagnostic::Severity::kError && reason.empty()) reason = d.message;
  }
  ASSERT_FALSE(reason.empty()) << "the checker finds nothing wrong";
  // The placeholder is MLT's Qt text (pango's, with no display, hangs in
  // gettext's lock under the sanitizers' preloaded runtime).
  std::string output;
  const std::vector<Frame> frames =
      RenderRaw(Quoted(std::string(VXM_MLT_PROJECTS) + "/refused.mlt"), 320, 240, "", "", &output, kQtOffscreen);
  int tries = 0;
  std::istringstream log(output);
  for (std::string line; std::getline(log, line);) {
    if (line.find(" failed: result") == std::string::npos) continue;
    ++tries;
    EXPECT_NE(line.find("open " + movie + " failed: result 5"), std::string::npos) << line;
    EXPECT_NE(line.find(reason), std::string::npos) << line;
  }
  EXPECT_GT(tries, 0) << output;
  EXPECT_NE(output.find("failed to load producer"), std::string::npos) << output;
  const std::vector<Frame> placeholder =
      RenderRaw("+INVALID.txt out=23", 320, 240, Profile("placeholder", 320, 240, 24), "", nullptr, kQtOffscreen);
  ASSERT_EQ(frames.size(), 24u);
  EXPECT_TRUE(frames == placeholder);
}

TEST_F(Melted, FailedFrameIsReported) {
  // Every tenth frame fails as if memory ran out, drawn straight into MLT's
  // image or through the host's frame cache.
  struct Case {
    const char* producer;
    const char* how;
  } const cases[] = {{"", "by position failed: result 4"}, {"cache_mib=64", "by time failed: result 4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.producer);
    const MeltRun run = Melt(Quoted(orbit) + " out=19 " + c.producer + " -consumer avformat:" +
                                 Quoted(TempPath("faults.rgba")) + " f=rawvideo vcodec=rawvideo pix_fmt=rgba an=1",
                             "MARROW_DEBUG_SETTINGS=ImporterVexelForceMemError=true");
    std::remove(TempPath("faults.rgba").c_str());
    EXPECT_NE(run.output.find(c.how), std::string::npos) << run.output;
  }
}

// A cache_mib that names no budget is logged and leaves the cache as it was;
// the frames come all the same.
TEST_F(Melted, ACacheBudgetThatIsNoNumberIsLogged) {
  std::string output;
  const std::vector<Frame> frames = RenderRaw(Quoted(orbit) + " out=2 cache_mib=lots", 320, 240, "", "", &output);
  EXPECT_EQ(frames.size(), 3u);
  EXPECT_NE(output.find("cache_mib=lots is not a whole number of MiB"), std::string::npos) << output;
}

// A program that exits with producers open still closes their files and shuts
// the module down before the module's own statics go.
TEST_F(Melted, ProducerLeftOpenAtExitEndsCleanly) {
  for (const char* how : {"", "frame", "close-factory", "frame close-factory"}) {
    SCOPED_TRACE(how);
    const MeltRun run = Melt(Quoted(orbit) + " " + how, "", VXM_OPEN_AT_EXIT);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("left with the producer open"), std::string::npos) << run.output;
  }
}

}  // namespace
