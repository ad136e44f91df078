/*
 * Reads whole files into a string under a byte limit, with one implementation for Windows built on
 * std::filesystem and one for other systems built on file descriptors. A path taken as given goes
 * straight to the reading step, which checks type and size before it allocates the text. A
 * relative path is first split and vetted as text, then joined to the resolved folder, resolved
 * again and compared with that folder before it is opened. Failures come back as a LoadResult with
 * an error kind and a message; a default LoadResult means the text was filled in.
 */
#include "File.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace vexel {
namespace {

LoadResult Refused(LoadError error, const std::string& message) {
  LoadResult result;
  result.error = error;
  result.message = message;
  result.reason = message;
  return result;
}

LoadResult TooLarge(const std::string& path, std::size_t maxBytes) {
  // The shift turns bytes into whole MiB, rounded down: 67108864 >> 20 is 64.
  return Refused(LoadError::kOutOfRange, path + " is larger than " + std::to_string(maxBytes >> 20) + " MiB");
}

// `what` is what the file should have been: "a movie", "a picture".
LoadResult NotRegular(const std::string& path, bool folder, const char* what) {
  return Refused(LoadError::kUnreadable,
                 path + (folder ? " is a folder, not " + std::string(what) : " is not a regular file"));
}

// The parts of a relative path, split at '/' (and '\\' on Windows), or why it
// is not a path inside a folder.
std::string SplitRelative(const std::string& relative, std::vector<std::string>& parts) {
  if (relative.empty()) return "the path is empty";
  // The system calls take C strings, which end at the first NUL, so the path opened would be
  // shorter than the one checked here.
  if (relative.find('\0') != std::string::npos) return "the path holds a NUL";
#if defined(_WIN32)
  const char* separators = "/\\";
  // A drive ("C:"), a stream ("a.png:x") or a device path ("\\?\").
  if (relative.find(':') != std::string::npos) return "the path names a drive or a stream";
#else
  const char* separators = "/";
#endif
  // strchr would also match a terminating NUL, but the two checks above leave relative[0] a real
  // character.
  if (std::strchr(separators, relative[0])) return "the path is absolute";
  std::size_t start = 0;
  // Empty and "." parts are dropped, so "a//./b" gives "a" and "b". With "a/" the last round
  // starts at 2, the size, where substr still returns an empty part; start then becomes 3 and the
  // loop ends.
  while (start <= relative.size()) {
    const std::size_t end = std::min(relative.find_first_of(separators, start), relative.size());
    const std::string part = relative.substr(start, end - start);
    if (part == "..") return "the path climbs out of the folder";
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  if (parts.empty()) return "the path names the folder itself";
#if defined(_WIN32)
  for (const std::string& part : parts) {
    // Windows opens these devices in any folder, with any extension.
    std::string stem = part.substr(0, part.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = char(std::toupper(static_cast<unsigned char>(c)));
    // "com1.txt" has the stem "COM1" and is refused, while "COM10" is five characters long and
    // passes.
    const bool numbered = stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) &&
                          stem[3] >= '0' && stem[3] <= '9';
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$" ||
        numbered) {
      return "the path names a device";
    }
    // Windows drops trailing dots and spaces from a name, so such a part would open a file of
    // another name.
    if (part.back() == '.' || part.back() == ' ') return "the path has a name that ends in a dot or a space";
  }
#endif
  return "";
}

}  // namespace

#if defined(_WIN32)

namespace {

LoadResult ReadRegularFile(const std::filesystem::path& file, const std::string& path, const char* what,
                           std::size_t maxBytes, std::string& text) {
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  // Tested before `error`, which may be set for a missing file too and would turn kMissing into
  // kUnreadable.
  if (status.type() == std::filesystem::file_type::not_found) return Refused(LoadError::kMissing, "no movie at " + path);
  if (error) return Refused(LoadError::kUnreadable, "cannot open " + path + ": " + error.message());
  if (status.type() != std::filesystem::file_type::regular) {
    return NotRegular(path, status.type() == std::filesystem::file_type::directory, what);
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return Refused(LoadError::kUnreadable, "cannot open " + path + ": " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 when the stream has failed, so this also catches a seek that did not work.
  if (size < 0) return Refused(LoadError::kUnreadable, "cannot read " + path);
  if (std::size_t(size) > maxBytes) return TooLarge(path, maxBytes);
  in.seekg(0);
  text.assign(std::size_t(size), '\0');
  // A read that ends before `size` bytes sets the stream's fail state, so a file that shrank
  // meanwhile is refused here.
  if (!in.read(text.data(), size)) return Refused(LoadError::kUnreadable, "cannot read " + path);
  return {};
}

}  // namespace

LoadResult ReadMovieFile(const std::string& path, std::size_t maxBytes, std::string& text) {
  // The path is UTF-8 on every platform.
  return ReadRegularFile(std::filesystem::u8path(path), path, "a movie", maxBytes, text);
}

LoadResult ReadFileInFolder(const std::string& folder, const std::string& relative, std::size_t maxBytes,
                            std::string& bytes) {
  std::vector<std::string> parts;
  const std::string wrong = SplitRelative(relative, parts);
  if (!wrong.empty()) return Refused(LoadError::kUnreadable, "cannot read \"" + relative + "\": " + wrong);
  std::error_code error;
  // The folder is resolved as well, because a folder reached through a link would otherwise never
  // match the resolved file below.
  const std::filesystem::path base = std::filesystem::canonical(std::filesystem::u8path(folder), error);
  if (error) return Refused(LoadError::kMissing, "no folder at " + folder);
  std::filesystem::path named = base;
  for (const std::string& part : parts) named /= std::filesystem::u8path(part);
  // Links and junctions resolved: what is left must still lie inside.
  const std::filesystem::path file = std::filesystem::canonical(named, error);
  if (error) return Refused(LoadError::kMissing, "no file at \"" + relative + "\" in " + folder);
  auto inside = file.begin();
  // Compares whole path components in step, so a folder "b" does not match a sibling "bc" as a
  // plain string prefix would. Afterwards `inside` stands at the first component below the folder.
  for (auto part = base.begin(); part != base.end(); ++part, ++inside) {
    if (inside == file.end() || *inside != *part) {
      return Refused(LoadError::kUnreadable, "cannot read \"" + relative + "\": it leads out of the folder");
    }
  }
  // A link inside the folder can lead back to the folder itself, which leaves no component over.
  if (inside == file.end()) {
    return Refused(LoadError::kUnreadable, "cannot read \"" + relative + "\": it is the folder");
  }
  return ReadRegularFile(file, "\"" + relative + "\"", "a file", maxBytes, bytes);
}

#else

namespace {

// Owns one descriptor and closes it on whichever return leaves the scope.
struct Closer {
  int fd;
  ~Closer() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads the file open as `fd`, after checking on the open file itself (so
// that it cannot change in between) that it is a regular file.
LoadResult ReadOpenFile(int fd, const std::string& path, const char* what, std::size_t maxBytes, std::string& text) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Refused(LoadError::kUnreadable, "cannot read " + path + ": " + std::strerror(errno));
  // The type comes before the size, since st_size is the length of the content for regular files
  // but need not be for others.
  if (!S_ISREG(info.st_mode)) return NotRegular(path, S_ISDIR(info.st_mode), what);
  if (info.st_size < 0 || std::uint64_t(info.st_size) > maxBytes) return TooLarge(path, maxBytes);
  text.assign(std::size_t(info.st_size), '\0');
  std::size_t done = 0;
  // read may deliver less than asked for: of 10 bytes it can give 4, and the next round asks for
  // the other 6 at offset 4. Bytes appended after fstat are not read, so the limit holds even if
  // the file grows.
  while (done < text.size()) {
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Refused(LoadError::kUnreadable, "cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;  // the file shrank while it was read
    done += std::size_t(n);
  }
  // Cuts off the zero bytes left over when the file shrank; the shorter text still counts as a
  // success.
  text.resize(done);
  return {};
}

// Opening a FIFO for reading waits for a writer unless it is non-blocking.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Returns the absolute path with links, "." and ".." resolved, or an empty string on failure.
// errno is then still as realpath set it, and ReadFileInFolder relies on that to tell a missing
// file from an unreadable one.
std::string RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return "";
  std::string result(resolved);
  std::free(resolved);
  return result;
}

}  // namespace

LoadResult ReadMovieFile(const std::string& path, std::size_t maxBytes, std::string& text) {
  const int fd = ::open(path.c_str(), kReadFlags);
  if (fd < 0) {
    const int error = errno;
    // ENOTDIR means that something used as a folder in the path is not one, so nothing can exist
    // at that path.
    if (error == ENOENT || error == ENOTDIR) return Refused(LoadError::kMissing, "no movie at " + path);
    return Refused(LoadError::kUnreadable, "cannot open " + path + ": " + std::strerror(error));
  }
  Closer closer{fd};
  return ReadOpenFile(fd, path, "a movie", maxBytes, text);
}

LoadResult ReadFileInFolder(const std::string& folder, const std::string& relative, std::size_t maxBytes,
                            std::string& bytes) {
  const std::string shown = "\"" + relative + "\"";
  std::vector<std::string> parts;
  const std::string wrong = SplitRelative(relative, parts);
  if (!wrong.empty()) return Refused(LoadError::kUnreadable, "cannot read " + shown + ": " + wrong);
  const std::string base = RealPath(folder);
  if (base.empty()) return Refused(LoadError::kMissing, "no folder at " + folder);
  std::string named = base;
  for (const std::string& part : parts) named += "/" + part;
  // Links resolved, what is left must still lie inside the folder ...
  const std::string file = RealPath(named);
  if (file.empty()) {
    return Refused(errno == ENOENT || errno == ENOTDIR ? LoadError::kMissing : LoadError::kUnreadable,
                   "no file at " + shown + " in " + folder);
  }
  // The closing slash keeps "/data/films2/x" from passing as inside "/data/films". The root
  // already ends in one, and "//" would match no resolved path.
  const std::string prefix = base == "/" ? base : base + "/";
  // The size test matters for the root, where a link back to "/" equals the prefix and would leave
  // no part to open.
  if (file.compare(0, prefix.size(), prefix) != 0 || file.size() == prefix.size()) {
    return Refused(LoadError::kUnreadable, "cannot read " + shown + ": it leads out of the folder");
  }
  // ... and is opened one part at a time, following no link, so that a link
  // put in its way after the check is refused instead of followed.
  int at = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) return Refused(LoadError::kUnreadable, "cannot open " + folder + ": " + std::strerror(errno));
  Closer folderCloser{at};
  std::vector<std::string> resolved;
  // With the prefix "/data/films/" the start is 12, and "/data/films/a/b.json" yields "a" and
  // "b.json". These parts come from the resolved path, not from `parts`, which may name links.
  for (std::size_t start = prefix.size(); start <= file.size();) {
    const std::size_t end = std::min(file.find('/', start), file.size());
    resolved.push_back(file.substr(start, end - start));
    start = end + 1;
  }
  // Keeps the descriptors of the walk open until the function returns, the file's own included;
  // the starting folder belongs to folderCloser.
  struct Opened {
    std::vector<int> fds;
    ~Opened() {
      for (int fd : fds) ::close(fd);
    }
  } opened;
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    const bool last = i + 1 == resolved.size();
    // O_NOFOLLOW guards just the last component of a path, so each call is given a single name
    // relative to the folder opened before it. The last part is opened non-blocking, so a FIFO
    // swapped in cannot hang the call and is refused by ReadOpenFile.
    const int fd = ::openat(at, resolved[i].c_str(), last ? kReadFlags | O_NOFOLLOW
                                                           : O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      if (error == ELOOP) return Refused(LoadError::kUnreadable, "cannot read " + shown + ": a link changed under it");
      return Refused(LoadError::kUnreadable, "cannot open " + shown + ": " + std::strerror(error));
    }
    opened.fds.push_back(fd);
    at = fd;
  }
  // `at` is now the file itself, since the loop ran at least once; `opened` closes it after the
  // read.
  return ReadOpenFile(at, shown, "a file", maxBytes, bytes);
}

#endif

}  // namespace vexel
