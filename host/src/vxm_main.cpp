// vxm: looks at VXM movies through the importer module, as a host would.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "dispatch/ResultCodes.h"
#include "host/ModuleLibrary.h"
#include "kiln/LibraryResources.h"

namespace {

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "usage: vxm [--module PATH] COMMAND [ARGS]\n"
               "\n"
               "commands:\n"
               "  probe        load the module, list its resources and a few selector answers\n"
               "\n"
               "options:\n"
               "  --module PATH  the importer module to load (default: beside vxm)\n"
               "  -h, --help     show this help\n");
}

int Probe(const std::string& modulePath) {
  const auto resources = Kiln::ReadLibraryResources(modulePath);
  if (!resources) {
    std::fprintf(stderr, "vxm: %s is not a readable library\n", modulePath.c_str());
    return 1;
  }
  std::printf("module: %s\n", modulePath.c_str());
  for (const auto& r : *resources) {
    std::printf("resource %-4s %5u (language %u, code page %u):", r.type.c_str(), r.id, r.language, r.codePage);
    for (auto b : r.bytes) std::printf(" %02X", b);
    std::printf("\n");
  }
  host::ModuleLibrary module(modulePath);
  for (std::int32_t selector : {2, 25, 28, 36, 58}) {
    const std::int32_t code = module.Call(selector, nullptr, nullptr, nullptr);
    std::printf("selector %2d -> %d (%s)\n", selector, code, ImporterVexel::result::Describe(code));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string modulePath;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      PrintUsage(stdout);
      return 0;
    }
    if (arg == "--module" && i + 1 < argc) {
      modulePath = argv[++i];
      continue;
    }
    break;
  }
  if (i >= argc) {
    PrintUsage(stderr);
    return 2;
  }
  if (modulePath.empty()) modulePath = host::DefaultModulePath();
  const std::string command = argv[i];
  try {
    if (command == "probe") return Probe(modulePath);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vxm: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "vxm: unknown command '%s' (see vxm --help)\n", command.c_str());
  return 2;
}
