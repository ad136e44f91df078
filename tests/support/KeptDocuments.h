#pragma once
// The documents the project keeps (samples, the reference corpus, the test
// and fuzz corpora), for tests that read every one of them.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// Calls visit(path, text) for every file of at most 8 MB under the kept
// folders (and `more`, relative to the source tree) that are there, its
// text read whole.
template <typename Visit>
void ForEachKeptFile(Visit&& visit, std::initializer_list<const char*> more = {}) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(VXM_SAMPLES).parent_path();
  std::vector<const char*> folders = {"samples", "scripts/lottie-reference/corpus", "tests/corpus", "fuzz/corpus"};
  folders.insert(folders.end(), more.begin(), more.end());
  for (const char* folder : folders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || entry.file_size() > (8u << 20)) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << file.rdbuf();
      visit(entry.path(), bytes.str());
    }
  }
}

// Whether `text` looks like a Lottie document: an object naming "layers".
inline bool LooksLikeLottie(const std::string& text) {
  return !text.empty() && text[0] == '{' && text.find("\"layers\"") != std::string::npos;
}

}  // namespace testsupport
