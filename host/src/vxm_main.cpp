// vxm: looks at VXM movies through the importer module, as a host would.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "dispatch/ResultCodes.h"
#include "host/ImporterHost.h"
#include "host/Png.h"

namespace {

const char* kUsage =
    "usage: vxm [--module PATH] COMMAND [OPTIONS] [MOVIE]\n"
    "\n"
    "commands:\n"
    "  info MOVIE     the format as the module describes it, and the movie's size, frames, rate and duration\n"
    "  render MOVIE   frames to PNG files, by time through the host's frame cache\n"
    "  sheet MOVIE    one PNG contact sheet of evenly spaced frames\n"
    "  probe          the module's resources and its answers to a few selectors\n"
    "\n"
    "render options:\n"
    "  --frames A-B       frames A to B (default: all); --frames N for one frame\n"
    "  --time SECONDS     the frame shown at that time instead\n"
    "  --size WxH         output size (default: the movie's)\n"
    "  --out DIR          output folder (default: .)\n"
    "  --into             render by position into a host buffer instead of through the cache\n"
    "  --transform a,b,c,d,e,f,g,h,i   with --into: a 3x3 transform, rows first (default: identity)\n"
    "  --rect L,T,R,B     with --into: the destination rectangle (default: the movie's bounds)\n"
    "sheet options:\n"
    "  --count N (default 12), --columns C (default 4), --size WxH of each frame, --out FILE\n"
    "\n"
    "options:\n"
    "  --module PATH  the importer module to load (default: beside vxm)\n"
    "  -h, --help     show this help\n";

// A request the module refused: says which and why, and ends with exit 1.
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The wanted code is a parameter because success is not 0 everywhere: Session expects 400 from
// Initialize.
void Expect(std::int32_t code, std::int32_t wanted, const std::string& what) {
  if (code == wanted) return;
  throw Refused(what + " failed: result " + std::to_string(code) + " (" + ImporterVexel::result::Describe(code) + ")");
}

// Values outside the valid range mean "not given": lastFrame -1 runs to the movie's end, a
// negative time leaves the choice to --frames, and a width or height of 0 takes the command's
// default.
struct Options {
  std::string modulePath;
  std::string command;
  std::string movie;
  std::string out;
  int firstFrame = 0, lastFrame = -1;
  double time = -1;
  int width = 0, height = 0;
  bool into = false;
  float transform[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  bool hasRect = false;
  std::int32_t rect[4] = {};
  int count = 12, columns = 4;
};

// Reads every item as a double and casts it to T. The item count must match exactly.
template <typename T>
std::vector<T> ParseList(const std::string& text, std::size_t wanted, const char* option) {
  std::vector<T> values;
  std::size_t start = 0;
  // The <= lets a trailing comma produce one last empty item, which is refused; an empty text
  // fails the same way.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    const double v = std::strtod(item.c_str(), &end);
    if (item.empty() || *end != '\0') throw std::invalid_argument(std::string("bad value for ") + option);
    values.push_back(static_cast<T>(v));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (values.size() != wanted) {
    throw std::invalid_argument(std::string(option) + " wants " + std::to_string(wanted) + " values");
  }
  return values;
}

void ParseSize(const std::string& text, int& width, int& height) {
  if (std::sscanf(text.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
    throw std::invalid_argument("--size wants WxH with positive numbers");
  }
}

// Options and positional words may come in any order. The first word without a dash is the command
// and the second is the movie; a repeated option replaces its earlier value.
Options Parse(int argc, char** argv) {
  Options o;
  // Takes i by reference and moves it on, so the main loop does not read the value again as an
  // argument.
  auto value = [&](int& i) -> std::string {
    if (i + 1 >= argc) throw std::invalid_argument(std::string(argv[i]) + " needs a value");
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      // Returns at once, so nothing after the help option is checked, but an error before it still
      // throws.
      o.command = "help";
      return o;
    } else if (arg == "--module") {
      o.modulePath = value(i);
    } else if (arg == "--frames") {
      const std::string v = value(i);
      // For a lone "7" this call stores 7 but matches one number only, so the second sscanf
      // accepts it and the range becomes 7 to 7.
      if (std::sscanf(v.c_str(), "%d-%d", &o.firstFrame, &o.lastFrame) != 2) {
        if (std::sscanf(v.c_str(), "%d", &o.firstFrame) != 1) throw std::invalid_argument("--frames wants A-B or N");
        o.lastFrame = o.firstFrame;
      }
      if (o.firstFrame < 0 || o.lastFrame < o.firstFrame) throw std::invalid_argument("--frames wants 0 <= A <= B");
    } else if (arg == "--time") {
      o.time = ParseList<double>(value(i), 1, "--time")[0];
      // Written as a negated >= so that NaN, which strtod accepts, is refused too.
      if (!(o.time >= 0)) throw std::invalid_argument("--time wants a time of 0 or more");
    } else if (arg == "--size") {
      ParseSize(value(i), o.width, o.height);
    } else if (arg == "--out") {
      o.out = value(i);
    } else if (arg == "--into") {
      o.into = true;
    } else if (arg == "--transform") {
      const auto m = ParseList<float>(value(i), 9, "--transform");
      // Rows come first: the sixth number, k = 5, goes to row 1, column 2.
      for (int k = 0; k < 9; ++k) o.transform[k / 3][k % 3] = m[std::size_t(k)];
    } else if (arg == "--rect") {
      const auto r = ParseList<std::int32_t>(value(i), 4, "--rect");
      std::copy(r.begin(), r.end(), o.rect);
      o.hasRect = true;
    } else if (arg == "--count") {
      o.count = ParseList<int>(value(i), 1, "--count")[0];
      if (o.count < 1) throw std::invalid_argument("--count wants 1 or more");
    } else if (arg == "--columns") {
      o.columns = ParseList<int>(value(i), 1, "--columns")[0];
      if (o.columns < 1) throw std::invalid_argument("--columns wants 1 or more");
    } else if (!arg.empty() && arg[0] == '-') {
      throw std::invalid_argument("unknown option " + arg);
    } else if (o.command.empty()) {
      o.command = arg;
    } else if (o.movie.empty()) {
      o.movie = arg;
    } else {
      throw std::invalid_argument("unexpected argument " + arg);
    }
  }
  return o;
}

// Shows progress on standard error when it is a terminal.
class Progress {
 public:
  // Without a terminal every Step returns at once, so redirected error output gets no bar.
  explicit Progress(int total) : total(total), shown(isatty(STDERR_FILENO) == 1) {}
  void Step(int done) {
    if (!shown) return;
    // With 3 of 12 done, 3 x 40 / 12 fills 10 of the 40 places. done must stay between 0 and
    // total, as both differences become string lengths.
    const int width = 40, filled = total > 0 ? done * width / total : width;
    std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(std::size_t(filled), '#').c_str(),
                 std::string(std::size_t(width - filled), ' ').c_str(), done, total);
    // The bar redraws itself on one line with \r; the newline at the end keeps later output off
    // it.
    if (done == total) std::fprintf(stderr, "\n");
    std::fflush(stderr);
  }

 private:
  int total;
  bool shown;
};

// One opened and described movie, closed again on destruction.
class Session {
 public:
  // The comma expression makes Initialize run and be checked before the HostFile is built on the
  // host. A failing step throws Refused, so commands only ever hold a described movie.
  Session(const Options& o)
      : suites(), host(o.modulePath, suites), file((Expect(host.Initialize(), 400, "initialise"), host), o.movie, 1) {
    Expect(file.Open(0), 0, "open " + o.movie);
    Expect(file.Describe(), 0, "describe " + o.movie);
  }
  // The file is closed while the module is still running, and only then is the host shut down. The
  // members are destroyed after this body.
  ~Session() {
    file.Close();
    host.Shutdown();
  }
  // The first host tick of `frame` by the time base the module reported.
  std::int64_t TimeOf(int frame) const { return file.Clip().TimeOfFrame(frame, suites.TicksPerSecond()); }
  // Rounds to the nearest tick because a product of doubles can fall just short: 0.29 x 100
  // computes as slightly under 29 and would truncate to 28.
  int FrameAt(double seconds) const {
    const std::int64_t ticks = suites.TicksPerSecond();
    return file.Clip().FrameAtTime(std::llround(seconds * double(ticks)), ticks);
  }

  // The order of these three matters: host is built with suites and file with host, and
  // destruction runs the other way round.
  host::HostSuites suites;
  host::ImporterHost host;
  host::HostFile file;
};

// Zero padding keeps names in frame order when sorted, up to 99999: frame 7 becomes
// frame_00007.png.
std::string FramePath(const std::string& folder, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%05d.png", frame);
  return (std::filesystem::path(folder.empty() ? "." : folder) / name).string();
}

// pixels points at the picture's top row, and a negative rowBytes walks backwards through memory,
// as Render uses for bottom-up rows.
void Save(const std::string& path, const std::uint8_t* pixels, int width, int height, int rowBytes) {
  std::string error;
  if (!host::WritePng(path, pixels, width, height, rowBytes, error)) throw Refused("cannot write " + path + ": " + error);
}

int Info(const Options& o) {
  Session s(o);
  FormatRecord format{};
  Expect(s.host.DescribeFormat(0, format), 0, "describe format");
  std::uint32_t pixelFormat = 0;
  Expect(s.file.PixelFormat(0, pixelFormat), 0, "describe pixel format");
  const char* ext = reinterpret_cast<const char*>(format.extensionList);
  const auto& c = s.file.Clip();
  std::printf("format:      %s (%s), extension .%s\n", format.longName, format.shortName, ext);
  // The four bytes print in memory order; the precision stops printf there, since no zero byte
  // follows them.
  std::printf("pixels:      '%.4s'\n", reinterpret_cast<const char*>(&pixelFormat));
  std::printf("frame size:  %d x %d\n", c.width, c.height);
  std::printf("frames:      %d%s\n", c.FrameCount(), c.singleFrame ? " (a still)" : "");
  std::printf("frame rate:  %.2f frames per second\n", c.FrameRate());
  // A time base of 0 prints a duration of 0 instead of dividing by it.
  std::printf("duration:    %.3f s\n", c.unitsPerSecond > 0 ? double(c.durationUnits) / c.unitsPerSecond : 0.0);
  return 0;
}

// Settles the frame range, then renders and saves one frame at a time by one of three routes: the
// cache, a plain host buffer, or a buffer with a transform and rectangle.
int Render(const Options& o) {
  Session s(o);
  const auto& c = s.file.Clip();
  // A clip that reports no frames is treated as having one, so frame 0 is still tried.
  const int frames = std::max(c.FrameCount(), 1);
  // The end is cut to the movie: with 20 frames, 5-99 renders 5 to 19.
  int first = o.firstFrame, last = o.lastFrame < 0 ? frames - 1 : std::min(o.lastFrame, frames - 1);
  // A given time replaces the frame range altogether.
  if (o.time >= 0) first = last = std::min(s.FrameAt(o.time), frames - 1);
  // With 10 frames, --frames 12 has its end cut to 9 and stops here, before a folder is created.
  if (first > last) throw std::invalid_argument("--frames starts after the movie's last frame");
  const int width = o.width > 0 ? o.width : c.width, height = o.height > 0 ? o.height : c.height;
  if (!o.out.empty()) std::filesystem::create_directories(o.out);
  Progress progress(last - first + 1);
  for (int frame = first; frame <= last; ++frame) {
    const std::string path = FramePath(o.out, frame);
    if (!o.into) {
      TPixHandle tpix = nullptr;
      Expect(s.file.RenderByTime(s.TimeOf(frame), width, height, tpix), 0, "render frame " + std::to_string(frame));
      host::TPix* buffer = host::HostSuites::Of(tpix);
      Save(path, buffer->Pixels(), buffer->width, buffer->height, buffer->rowBytes);
      // Comes after Save, which still reads the pixels reached through this handle.
      s.suites.Release(tpix);
    } else if (!o.hasRect && o.transform[0][0] == 1 && o.transform[1][1] == 1 && o.transform[2][0] == 0 &&
               o.transform[2][1] == 0 && o.transform[0][1] == 0 && o.transform[1][0] == 0) {
      // Rows are packed with no padding, width x 4 bytes each. Widening to size_t first keeps a
      // large picture from overflowing int.
      std::vector<std::uint8_t> buffer(std::size_t(width) * 4 * std::size_t(height));
      Expect(s.file.RenderIntoBuffer(frame * 100, 100, buffer.data(), width * 4, width, height), 0,
             "render frame " + std::to_string(frame) + " into a buffer");
      Save(path, buffer.data(), width, height, width * 4);
    } else {
      // Left, top, right, bottom. The picture takes the rectangle's size, so 10,20,110,80 gives
      // 100 x 60, and --size plays no part on this route.
      std::int32_t rect[4] = {0, 0, c.width, c.height};
      if (o.hasRect) std::copy(o.rect, o.rect + 4, rect);
      const int w = rect[2] - rect[0], h = rect[3] - rect[1];
      if (w <= 0 || h <= 0) throw std::invalid_argument("--rect must have a positive width and height");
      // For 100 x 60, the top row of the picture is the last in memory, so Save starts at byte 59
      // x 400 = 23600 and steps by -400.
      std::vector<std::uint8_t> buffer(std::size_t(w) * 4 * std::size_t(h));
      Expect(s.file.RenderIntoBufferTransformed(frame * 100, 100, buffer.data(), w * 4, o.transform, rect), 0,
             "render frame " + std::to_string(frame) + " through the transform");
      // This path delivers its rows bottom-up.
      Save(path, buffer.data() + std::size_t(h - 1) * std::size_t(w) * 4, w, h, -w * 4);
    }
    progress.Step(frame - first + 1);
  }
  std::printf("wrote %d frame%s to %s\n", last - first + 1, last == first ? "" : "s", o.out.empty() ? "." : o.out.c_str());
  return 0;
}

int Sheet(const Options& o) {
  Session s(o);
  const auto& c = s.file.Clip();
  const int frames = std::max(c.FrameCount(), 1);
  // Asking for more frames than the movie has gives each frame once, not repeats.
  const int count = std::min(o.count, frames);
  int thumbW = o.width, thumbH = o.height;
  // Testing the width is enough, because ParseSize accepts only two positive sides. Without
  // --size, a 1920 x 1080 movie gets 320 x 180.
  if (thumbW <= 0) {
    thumbW = std::min(c.width, 320);
    thumbH = std::max(1, int(std::lround(double(c.height) * thumbW / c.width)));
  }
  // Fewer frames than columns narrows the sheet instead of leaving empty columns. Rows round up:
  // 12 frames in 5 columns need 16 / 5 = 3.
  const int columns = std::min(o.columns, count), rows = (count + columns - 1) / columns, gap = 4;
  // There is a gap on both outer edges too: four columns of 320 take 1280 + 5 x 4 = 1300 pixels.
  const int sheetW = columns * thumbW + (columns + 1) * gap, sheetH = rows * thumbH + (rows + 1) * gap;
  std::vector<std::uint8_t> sheet(std::size_t(sheetW) * 4 * std::size_t(sheetH));
  // The fill has to come first, because the blend below reads the grey already in the sheet.
  for (std::size_t i = 0; i < sheet.size(); i += 4) sheet[i] = sheet[i + 1] = sheet[i + 2] = 40, sheet[i + 3] = 255;
  Progress progress(count);
  for (int k = 0; k < count; ++k) {
    // Spreads the picks from the first to the last frame: 12 of 100 frames gives 0, 9, 18 and so
    // on to 99. A single pick is frame 0, which also avoids dividing by zero.
    const int frame = count > 1 ? int(std::lround(double(k) * (frames - 1) / (count - 1))) : 0;
    TPixHandle tpix = nullptr;
    Expect(s.file.RenderByTime(s.TimeOf(frame), thumbW, thumbH, tpix), 0, "render frame " + std::to_string(frame));
    host::TPix* t = host::HostSuites::Of(tpix);
    // For k = 5 in four columns of 320 x 180, column 1 and row 1 give x0 = 328 and y0 = 188.
    const int x0 = gap + (k % columns) * (thumbW + gap), y0 = gap + (k / columns) * (thumbH + gap);
    for (int y = 0; y < thumbH; ++y) {
      const std::uint8_t* src = t->Row(y);
      std::uint8_t* dst = sheet.data() + (std::size_t(y0 + y) * std::size_t(sheetW) + std::size_t(x0)) * 4;
      for (int x = 0; x < thumbW; ++x, src += 4, dst += 4) {
        const unsigned inverse = 255 - src[3];  // premultiplied "over" the sheet's grey
        // Adding 127 rounds to nearest: a source of 64 with alpha 128 over grey 40 gives 64 + 5207
        // / 255 = 84. Premultiplied colour is at most its alpha, so the sum stays within 255. The
        // sheet's own alpha is left at 255.
        for (int ch = 0; ch < 3; ++ch) dst[ch] = std::uint8_t(src[ch] + (dst[ch] * inverse + 127) / 255);
      }
    }
    s.suites.Release(tpix);
    progress.Step(k + 1);
  }
  // Here --out names the file itself, whereas for render it names a folder.
  const std::string path = o.out.empty() ? "sheet.png" : o.out;
  Save(path, sheet.data(), sheetW, sheetH, sheetW * 4);
  std::printf("wrote %s: %d frames, %d x %d\n", path.c_str(), count, sheetW, sheetH);
  return 0;
}

// Builds its own suites and host rather than a Session, since it needs no movie.
int Probe(const Options& o) {
  host::HostSuites suites;
  host::ImporterHost host(o.modulePath, suites);
  std::printf("module: %s\n", host.ModulePath().c_str());
  for (const auto& r : host.Resources()) {
    std::printf("resource %-4s %5u (language %u, code page %u):", r.type.c_str(), r.id, r.language, r.codePage);
    for (auto b : r.bytes) std::printf(" %02X", b);
    std::printf("\n");
  }
  for (std::int32_t selector : {2, 25, 28, 36, 58}) {
    // The result codes are printed and not checked with Expect, so a selector's refusal does not
    // change the exit code.
    const std::int32_t code = host.Call(selector, nullptr, nullptr);
    std::printf("selector %2d -> %d (%s)\n", selector, code, ImporterVexel::result::Describe(code));
  }
  return 0;
}

}  // namespace

// Exit codes: 0 for success or requested help, 2 for a bad command line, 1 for any other
// exception, Refused among them.
int main(int argc, char** argv) {
  try {
    Options o = Parse(argc, argv);
    if (o.command == "help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Filled in after the help branch, so showing help never looks for a module.
    if (o.modulePath.empty()) o.modulePath = host::DefaultModulePath();
    if (o.command.empty()) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    if (o.command == "probe") return Probe(o);
    // Tested before the movie, so a mistyped command is reported as such and not as a missing
    // MOVIE.
    if (o.command != "info" && o.command != "render" && o.command != "sheet") {
      throw std::invalid_argument("unknown command '" + o.command + "'");
    }
    if (o.movie.empty()) throw std::invalid_argument(o.command + " needs a MOVIE");
    if (o.command == "info") return Info(o);
    if (o.command == "render") return Render(o);
    return Sheet(o);
  } catch (const std::invalid_argument& e) {
    // This handler must stay ahead of the std::exception one, which would also catch
    // std::invalid_argument and turn exit code 2 into 1.
    std::fprintf(stderr, "vxm: %s (see vxm --help)\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vxm: %s\n", e.what());
    return 1;
  }
}
