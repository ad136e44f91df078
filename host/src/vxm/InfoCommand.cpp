// vxm info: the format and the clip as the module reports them.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "diagnostics/EngineDiagnostics.h"
#include "vxm/CommandOptions.h"
#include "vxm/Session.h"

namespace vxm {
namespace {

// At least the decimals the base states: 24.00, 29.97, 23.976.
int RateDecimals(const host::ClipInfo& c) {
  int decimals = 0;
  std::int32_t perFrame = c.unitsPerFrame;
  for (; perFrame >= 10 && perFrame % 10 == 0; perFrame /= 10) ++decimals;
  if (perFrame != 1) return 6;  // not a power of ten: as many as a person reads
  return decimals < 2 ? 2 : decimals;
}

struct InfoOptions {
  std::string movie;
  bool json = false;
};

int RunInfo(const Globals& globals, const InfoOptions& in) {
  Session s(globals.Module(), in.movie);
  FormatRecord format{};
  Expect(s.host.DescribeFormat(0, format), 0, "describe format");
  std::uint32_t pixelFormat = 0;
  Expect(s.file.PixelFormat(0, pixelFormat), 0, "describe pixel format");
  const std::string extension = reinterpret_cast<const char*>(format.extensionList);
  const std::string pixels(reinterpret_cast<const char*>(&pixelFormat), 4);
  const auto& c = s.Clip();
  // The module's records carry no dialect or name: the engine's checker interface tells them.
  const vexel::diagnostics::MovieIdentity identity = vexel::diagnostics::IdentifyMovie(in.movie);
  const double duration = c.unitsPerSecond > 0 ? double(c.durationUnits) / c.unitsPerSecond : 0.0;
  // A movie that states no rate plays at the one the module chooses.
  const bool defaultRate = identity.frameRate == 0;
  if (in.json) {
    const nlohmann::json facts = {
        {"movie", in.movie},
        {"dialect", identity.dialect},
        {"name", identity.name},
        {"format", {{"name", format.longName}, {"shortName", format.shortName}, {"extension", extension}}},
        {"pixelFormat", pixels},
        {"width", c.width},
        {"height", c.height},
        {"frames", c.FrameCount()},
        {"still", c.singleFrame},
        {"frameRate", c.FrameRate()},
        {"frameRateIsDefault", defaultRate},
        {"unitsPerSecond", c.unitsPerSecond},
        {"unitsPerFrame", c.unitsPerFrame},
        {"durationUnits", c.durationUnits},
        {"duration", duration},
    };
    std::puts(facts.dump(2).c_str());
    return 0;
  }
  // The module's format, which reads this file whatever its dialect.
  std::printf("importer:    %s (%s), extension .%s\n", format.longName, format.shortName, extension.c_str());
  std::printf("dialect:     %s\n", identity.dialect.c_str());
  if (!identity.name.empty()) std::printf("name:        %s\n", identity.name.c_str());
  std::printf("pixels:      '%s'\n", pixels.c_str());
  std::printf("frame size:  %d x %d\n", c.width, c.height);
  std::printf("frames:      %d%s\n", c.FrameCount(), c.singleFrame ? " (a still)" : "");
  std::printf("frame rate:  %.*f frames per second%s\n", RateDecimals(c), c.FrameRate(),
              defaultRate ? " (the default: the movie states none)" : "");
  std::printf("duration:    %.3f s\n", duration);
  return 0;
}

}  // namespace

void AddInfoCommand(CLI::App& vxm, Globals& globals) {
  auto options = std::make_shared<InfoOptions>();
  CLI::App* info = AddCommand(vxm, "info",
                              "the format as the module describes it, the movie's dialect and name, and its size, "
                              "frames, rate and duration",
                              [&globals, options] { return RunInfo(globals, *options); });
  AddMovie(*info, options->movie);
  info->add_flag("--json", options->json, "the same facts as one JSON object");
}

}  // namespace vxm
