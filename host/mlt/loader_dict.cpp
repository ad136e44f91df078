// Writes the MLT loader dictionary of the build's repository folder: a line
// `*.EXT=vxm` for every extension the module's describe-format answer lists,
// then MLT's own dictionary, so that melt picks the vxm producer for those
// files and everything else as before.
//
// usage: vxm_mlt_loader_dict MODULE MLT_DICTIONARY OUTPUT
#include <cctype>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "host/ImporterHost.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: vxm_mlt_loader_dict MODULE MLT_DICTIONARY OUTPUT\n";
    return 2;
  }
  try {
    host::HostSuites suites;
    host::ImporterHost module(argv[1], suites);
    FormatRecord format{};
    const std::int32_t code = module.DescribeFormat(0, format);
    if (code != 0) {
      std::cerr << "vxm_mlt_loader_dict: describe format failed: result " << code << "\n";
      return 1;
    }
    std::ostringstream dict;
    const char* list = reinterpret_cast<const char*>(format.extensionList);
    const char* end = list + sizeof format.extensionList;
    int extensions = 0;
    for (const char* ext = list; ext < end && *ext; ext += strnlen(ext, std::size_t(end - ext)) + 1) {
      std::string lower(ext, strnlen(ext, std::size_t(end - ext)));
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      dict << "*." << lower << "=vxm\n";  // the loader matches lower-cased names
      ++extensions;
    }
    if (extensions == 0) {
      std::cerr << "vxm_mlt_loader_dict: the module lists no extension\n";
      return 1;
    }
    std::ifstream system(argv[2]);
    if (!system) {
      std::cerr << "vxm_mlt_loader_dict: cannot read " << argv[2] << "\n";
      return 1;
    }
    dict << system.rdbuf();
    std::ofstream out(argv[3], std::ios::binary);
    out << dict.str();
    if (!out) {
      std::cerr << "vxm_mlt_loader_dict: cannot write " << argv[3] << "\n";
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "vxm_mlt_loader_dict: " << e.what() << "\n";
    return 1;
  }
}
