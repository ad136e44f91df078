// Writes the MLT loader dictionary of the build's repository folder: a line
// `*.EXT=vxm` for every extension the module's describe-format answer lists
// and for the names Lottie animations go by, then MLT's own dictionary, so
// that melt picks the vxm producer for those files and everything else as
// before. Where MLT's dictionary has producers of its own for one of these
// names (Lottie's `.json`), they stay after vxm on its line: MLT's loader
// tries a line's producers in order, so a file the engine refuses, other
// JSON for instance, goes to them next.
//
// usage: vxm_mlt_loader_dict MODULE MLT_DICTIONARY OUTPUT
#include <cctype>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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
    const char* list = reinterpret_cast<const char*>(format.extensionList);
    const char* end = list + sizeof format.extensionList;
    std::vector<std::string> patterns;
    for (const char* ext = list; ext < end && *ext; ext += strnlen(ext, std::size_t(end - ext)) + 1) {
      std::string lower(ext, strnlen(ext, std::size_t(end - ext)));
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      patterns.push_back("*." + lower);  // the loader matches lower-cased names
    }
    if (patterns.empty()) {
      std::cerr << "vxm_mlt_loader_dict: the module lists no extension\n";
      return 1;
    }
    // The engine's Lottie animations: plain documents, dotLottie and Telegram stickers.
    for (const char* lottie : {"*.json", "*.lottie", "*.tgs"}) patterns.push_back(lottie);
    std::ifstream system(argv[2]);
    if (!system) {
      std::cerr << "vxm_mlt_loader_dict: cannot read " << argv[2] << "\n";
      return 1;
    }
    // MLT reads the dictionary as properties, where a later line of the same
    // pattern replaces an earlier one: each pattern keeps one line.
    std::map<std::string, std::string> others;  // pattern -> MLT's producers for it
    std::ostringstream rest;
    for (std::string line; std::getline(system, line);) {
      const std::size_t equals = line.find('=');
      const std::string pattern = line.substr(0, equals);
      bool ours = false;
      for (const std::string& p : patterns) ours = ours || (equals != std::string::npos && p == pattern);
      if (ours) {
        // A dictionary that already names vxm (an installed MLT's, say) keeps it once.
        std::string producers;
        std::istringstream names(line.substr(equals + 1));
        for (std::string name; std::getline(names, name, ',');) {
          if (!name.empty() && name != "vxm") producers += (producers.empty() ? "" : ",") + name;
        }
        others[pattern] = producers;
      } else {
        rest << line << "\n";
      }
    }
    std::ostringstream dict;
    for (const std::string& p : patterns) {
      const auto found = others.find(p);
      dict << p << "=vxm" << (found == others.end() || found->second.empty() ? "" : "," + found->second) << "\n";
    }
    dict << rest.str();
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
