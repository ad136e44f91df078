#pragma once
// Where `vxm render --out` sends its frames, and how frame files are named.
#include <cstdint>
#include <string>

namespace vxm {

struct OutputTarget {
  enum class Kind {
    kFolder,   // a folder: frame_00012.png inside it
    kPattern,  // a file-name pattern with one integer conversion: out/f_%04d.png
    kFile,     // one PNG file, for a render of one frame
    kRaw,      // "-": raw frames on standard output
    kWebp,     // one animated WebP file
  } kind = Kind::kFolder;
  std::string path;  // the folder, the pattern or the file

  // A pattern split at its one conversion: prefix, zero padding and width, suffix.
  std::string prefix, suffix;
  int width = 0;
  bool zeroPad = false;

  bool WritesPng() const { return kind == Kind::kFolder || kind == Kind::kPattern || kind == Kind::kFile; }
  // The file of frame number `number` (0 or more) in a folder or by a pattern, or the one file.
  std::string FileFor(std::int64_t number) const;
};

// Reads the --out value. A value with '%' is a pattern: it must hold exactly
// one conversion %d or %i, with an optional 0 flag and a width up to 32, and
// no other conversion than %% (a literal '%'). Throws std::invalid_argument.
OutputTarget ParseOutputTarget(const std::string& out);

}  // namespace vxm
