#include "vxm/OutputTarget.h"

#include <filesystem>
#include <stdexcept>

namespace vxm {
namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = text[text.size() - tail.size() + i];
    if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != tail[i]) return false;
  }
  return true;
}

void ParsePattern(OutputTarget& target) {
  const std::string& p = target.path;
  const std::string why = "--out pattern '" + p + "' ";
  bool converted = false;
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
    i = k;
  }
  if (!converted) throw std::invalid_argument(why + "holds no frame number such as %04d");
}

}  // namespace

std::string OutputTarget::FileFor(std::int64_t number) const {
  if (kind == Kind::kFile) return path;
  std::string text = std::to_string(number);
  const std::size_t wanted = std::size_t(kind == Kind::kFolder ? 5 : width);
  if (text.size() < wanted) text.insert(0, wanted - text.size(), kind == Kind::kFolder || zeroPad ? '0' : ' ');
  if (kind == Kind::kFolder) return (std::filesystem::path(path) / ("frame_" + text + ".png")).string();
  return prefix + text + suffix;
}

OutputTarget ParseOutputTarget(const std::string& out) {
  OutputTarget target;
  target.path = out.empty() ? "." : out;
  if (out == "-") {
    target.kind = OutputTarget::Kind::kRaw;
  } else if (out.find('%') != std::string::npos) {
    target.kind = OutputTarget::Kind::kPattern;
    ParsePattern(target);
  } else if (EndsWith(out, ".webp")) {
    target.kind = OutputTarget::Kind::kWebp;
  } else if (EndsWith(out, ".png")) {
    target.kind = OutputTarget::Kind::kFile;
  }
  return target;
}

}  // namespace vxm
