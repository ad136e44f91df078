#include "File.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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
  return Refused(LoadError::kOutOfRange, path + " is larger than " + std::to_string(maxBytes >> 20) + " MiB");
}

LoadResult NotRegular(const std::string& path, bool folder) {
  return Refused(LoadError::kUnreadable, path + (folder ? " is a folder, not a movie" : " is not a regular file"));
}

}  // namespace

#if defined(_WIN32)

LoadResult ReadMovieFile(const std::string& path, std::size_t maxBytes, std::string& text) {
  // The path is UTF-8 on every platform.
  const std::filesystem::path file = std::filesystem::u8path(path);
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return Refused(LoadError::kMissing, "no movie at " + path);
  if (error) return Refused(LoadError::kUnreadable, "cannot open " + path + ": " + error.message());
  if (status.type() != std::filesystem::file_type::regular) {
    return NotRegular(path, status.type() == std::filesystem::file_type::directory);
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return Refused(LoadError::kUnreadable, "cannot open " + path + ": " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return Refused(LoadError::kUnreadable, "cannot read " + path);
  if (std::size_t(size) > maxBytes) return TooLarge(path, maxBytes);
  in.seekg(0);
  text.assign(std::size_t(size), '\0');
  if (!in.read(text.data(), size)) return Refused(LoadError::kUnreadable, "cannot read " + path);
  return {};
}

#else

LoadResult ReadMovieFile(const std::string& path, std::size_t maxBytes, std::string& text) {
  // Opening a FIFO for reading waits for a writer unless it is non-blocking;
  // the type is then read from the open file itself, so it cannot change.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return Refused(LoadError::kMissing, "no movie at " + path);
    return Refused(LoadError::kUnreadable, "cannot open " + path + ": " + std::strerror(error));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Refused(LoadError::kUnreadable, "cannot read " + path + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return NotRegular(path, S_ISDIR(info.st_mode));
  if (info.st_size < 0 || std::uint64_t(info.st_size) > maxBytes) return TooLarge(path, maxBytes);
  text.assign(std::size_t(info.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Refused(LoadError::kUnreadable, "cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;  // the file shrank while it was read
    done += std::size_t(n);
  }
  text.resize(done);
  return {};
}

#endif

}  // namespace vexel
