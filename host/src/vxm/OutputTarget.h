#pragma once
// Where `vxm render --out` sends its frames, and how frame files are named.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vxm {

struct OutputTarget {
  enum class Kind {
    kFolder,       // a folder: frame_00012.png inside it
    kPattern,      // a file-name pattern with one integer conversion: out/f_%04d.png
    kFile,         // one PNG file, for a render of one frame
    kRaw,          // "-": raw frames on standard output
    kPngStream,    // "-" with --format png: PNG files one after another on standard output
    kWebp,         // one animated WebP file
    kUnsupported,  // a name whose extension vxm does not write (extension holds it)
  } kind = Kind::kFolder;
  std::string path;       // the folder, the pattern or the file
  std::string extension;  // kUnsupported: the extension as given, with its dot

  // A pattern split at its one conversion: prefix, zero padding and width, suffix.
  std::string prefix, suffix;
  int width = 0;
  bool zeroPad = false;

  bool WritesPngFiles() const { return kind == Kind::kFolder || kind == Kind::kPattern || kind == Kind::kFile; }
  bool ToStandardOutput() const { return kind == Kind::kRaw || kind == Kind::kPngStream; }
  // Whether a file's name comes from its frame number (so that a frame
  // asked for twice names one file).
  bool NumberedFiles() const { return kind == Kind::kFolder || kind == Kind::kPattern; }
  // The file of frame number `number` (0 or more) in a folder or by a pattern, or the one file.
  std::string FileFor(std::int64_t number) const;
  // The same into `out` (at most `capacity` bytes with the terminating zero)
  // without allocating, so that a signal handler may use it; false when it
  // does not fit.
  bool FileFor(std::int64_t number, char* out, std::size_t capacity) const;
};

// Reads the --out value by its name: "-" is standard output; a value with '%'
// is a pattern of PNG files, which must hold exactly one conversion %d or %i
// (an optional 0 flag and a width up to 32) and no other than %% (a literal
// '%'); a name ending in '/', an existing folder or a name without an
// extension is a folder; ".png" one PNG file and ".webp" an animated WebP.
// Any other extension is kUnsupported, for the caller to refuse with a hint.
// Throws std::invalid_argument for a malformed pattern.
OutputTarget ParseOutputTarget(const std::string& out);

// The folder `vxm render` writes to without --out: one named after the movie
// (its file name without the extension), in the current folder.
std::string DefaultOutputFolder(const std::string& movie);

}  // namespace vxm
