/*
 * Turns the text of --out into a target once, then names a file for each frame from it.
 * ParseOutputTarget picks the kind from the spelling and asks the disk only whether a name is an
 * existing folder. For a pattern, ParsePattern has by then split the text into prefix, number
 * format and suffix, so that FileFor only joins pieces. The FileFor that fills a caller's buffer
 * does the work and the one that returns a string wraps it, so both give the same name.
 */
#include "vxm/OutputTarget.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "vxm/BoundedText.h"

namespace vxm {
namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string text) {
  for (char& c : text) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  return text;
}

// Splits target.path at its conversion: a%%b_%04d.png gives the prefix a%b_, zero padding, width 4
// and the suffix .png.
void ParsePattern(OutputTarget& target) {
  const std::string& p = target.path;
  const std::string why = "--out pattern '" + p + "' ";
  bool converted = false;
  // Literal text goes to the prefix until the conversion is met, then to the suffix.
  std::string* part = &target.prefix;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '%') {
      *part += p[i];
      continue;
    }
    if (i + 1 < p.size() && p[i + 1] == '%') {
      *part += '%';
      ++i;
      continue;
    }
    std::size_t k = i + 1;
    bool zero = false;
    if (k < p.size() && p[k] == '0') zero = true, ++k;
    int width = 0;
    for (; k < p.size() && p[k] >= '0' && p[k] <= '9'; ++k) {
      width = width * 10 + (p[k] - '0');
      // Checked after each digit, so a long run of digits cannot overflow the int.
      if (width > 32) throw std::invalid_argument(why + "asks for a width over 32");
    }
    if (k >= p.size() || (p[k] != 'd' && p[k] != 'i')) {
      throw std::invalid_argument(why + "may hold only %d, %0Nd or %% (such as frame_%04d.png)");
    }
    if (converted) throw std::invalid_argument(why + "holds more than one frame number");
    converted = true;
    target.zeroPad = zero;
    target.width = width;
    part = &target.suffix;
    // k stands on the d or i; the loop's own increment steps past it.
    i = k;
  }
  if (!converted) throw std::invalid_argument(why + "holds no frame number such as %04d");
}

}  // namespace

bool OutputTarget::FileFor(std::int64_t number, char* out, std::size_t capacity) const {
  std::size_t at = 0;
  if (capacity == 0) return false;
  out[0] = '\0';
  if (kind == Kind::kFile) return AppendText(out, capacity, at, path.c_str(), path.size());
  // A folder's names have at least five digits, padded with zeros: number 12 in folder out gives
  // out/frame_00012.png. A pattern brings its own width, and pads with spaces unless it has the 0
  // flag.
  const std::size_t wanted = std::size_t(kind == Kind::kFolder ? 5 : width);
  const char pad = kind == Kind::kFolder || zeroPad ? '0' : ' ';
  if (kind == Kind::kFolder) {
    if (!AppendText(out, capacity, at, path.c_str(), path.size())) return false;
    if (!path.empty() && path.back() != '/' && !AppendText(out, capacity, at, "/", 1)) return false;
    if (!AppendText(out, capacity, at, "frame_", 6)) return false;
  } else if (!AppendText(out, capacity, at, prefix.c_str(), prefix.size())) {
    return false;
  }
  // A negative number is written as 0, because the digits are made from an unsigned value.
  if (!AppendNumber(out, capacity, at, number < 0 ? 0 : std::uint64_t(number), wanted, pad)) return false;
  return kind == Kind::kFolder ? AppendText(out, capacity, at, ".png", 4) : AppendText(out, capacity, at, suffix.c_str(), suffix.size());
}

std::string OutputTarget::FileFor(std::int64_t number) const {
  // The 64 spare bytes cover what the three strings do not hold: the fixed parts of a folder's
  // names, a number padded to at most 32 characters and the terminating zero.
  std::string name(path.size() + prefix.size() + suffix.size() + 64, '\0');
  FileFor(number, name.data(), name.size());
  name.resize(std::strlen(name.c_str()));
  return name;
}

OutputTarget ParseOutputTarget(const std::string& out) {
  OutputTarget target;
  target.path = out.empty() ? "." : out;
  if (out == "-") {
    target.kind = OutputTarget::Kind::kRaw;
    return target;
  }
  const std::filesystem::path name(target.path);
  const std::string extension = Lower(name.extension().string());
  // This test comes before the folder test, so an existing folder with a '%' in its name is still
  // read as a pattern.
  if (out.find('%') != std::string::npos) {
    target.kind = OutputTarget::Kind::kPattern;
    ParsePattern(target);
    // A pattern names PNG files; any other extension is refused as for one file.
    // (The suffix may be the whole extension, which a path calls a hidden name.)
    const std::size_t slash = target.suffix.rfind('/');
    const std::string last = slash == std::string::npos ? target.suffix : target.suffix.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    const std::string suffixExtension = dot == std::string::npos ? "" : last.substr(dot);
    if (Lower(suffixExtension) != ".png") {
      target.kind = OutputTarget::Kind::kUnsupported;
      target.extension = suffixExtension;
    }
    return target;
  }
  std::error_code error;
  // An existing folder wins over its extension: a folder named shots.png receives numbered files.
  // The error code keeps is_directory from throwing; a failed query counts as no folder.
  if (target.path.back() == '/' || std::filesystem::is_directory(name, error) || extension.empty()) {
    target.kind = OutputTarget::Kind::kFolder;
  } else if (extension == ".png") {
    target.kind = OutputTarget::Kind::kFile;
  } else if (extension == ".webp") {
    target.kind = OutputTarget::Kind::kWebp;
  } else {
    target.kind = OutputTarget::Kind::kUnsupported;
    // Kept as typed, not in lower case, so that a message can quote it.
    target.extension = name.extension().string();
  }
  return target;
}

std::string DefaultOutputFolder(const std::string& movie) {
  std::string stem = std::filesystem::path(movie).stem().string();
  // Gives a usable folder name when the movie's path yields no stem or one that means a directory.
  if (stem.empty() || stem == "." || stem == "..") stem = "frames";
  std::error_code error;
  // A movie without an extension in the current folder would be its own name.
  if (std::filesystem::exists(stem, error) && !std::filesystem::is_directory(stem, error)) stem += "_frames";
  return stem;
}

}  // namespace vxm
