#pragma once
// What a vxm command line asks for, as the parser leaves it; the commands
// check the values that depend on the movie.
#include <cstdint>
#include <optional>
#include <string>

#include "host/CacheBudget.h"

namespace vxm {

struct SizeOptions {
  std::string size;  // "WxH", empty when not given
  std::int32_t width = 0, height = 0;
};

struct RenderOptions {
  std::string frames, time;
  SizeOptions size;
  std::string out = ".";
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
  std::string command;  // info, check, render, sheet, probe
  std::string modulePath;
  std::string movie;
  bool json = false;  // info --json
  host::CacheBudget cacheBudget;  // render and sheet --cache-mib
  RenderOptions render;
  SheetOptions sheet;
};

}  // namespace vxm
