#pragma once
// What a vxm command line asks for, as the parser leaves it; the commands
// check the values that depend on the movie.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxm {

struct SizeOptions {
  std::string size;  // "WxH", empty when not given
  std::int32_t width = 0, height = 0;
};

struct RenderOptions {
  std::string frames, time;
  SizeOptions size;
  std::string fit;     // with --size: "stretch", "contain" (default) or "cover"
  std::string out;     // empty: a folder named after the movie
  std::string format;  // with --out -: "raw" (default) or "png"
  int jobs = 0;        // worker processes; 0: the processors, at most 8
  std::optional<std::int64_t> startNumber;
  std::string background;
  std::string pixFmt;  // with --out -: "bgra" (default) or "rgba"
  std::optional<int> pngCompression;
  bool into = false;
  std::string transform, rect;
  bool quiet = false;
};

struct SheetOptions {
  int count = 12, columns = 4;
  SizeOptions size;
  std::string out = "sheet.png";
  std::string background;
  bool quiet = false;
};

struct Invocation {
  std::vector<std::string> arguments;  // the command line as given, the program first
  std::string command;  // info, check, render, sheet, probe
  std::string modulePath;
  std::string movie;
  bool json = false;  // info --json
  RenderOptions render;
  SheetOptions sheet;
};

}  // namespace vxm
