/*
 * Opens and closes files as POSIX descriptors, turning Kiln's open options into the flags and mode
 * of open(2).
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "FilePlatform.h"
#include "kiln/StringConversion.h"

namespace Kiln::file_platform {
namespace {

int OpenFlags(FileAccessFlags::Type access, FileCreateDispositionFlags::Type disposition, bool inheritable) {
  int flags = 0;
  // This test must come before the one for kWrite: kReadWrite is 3 and contains the kWrite bit, so
  // the other order would open it write-only.
  if ((access & FileAccessFlags::kReadWrite) == FileAccessFlags::kReadWrite) {
    flags = O_RDWR;
  } else if (access & FileAccessFlags::kWrite) {
    flags = O_WRONLY;
  } else {
    flags = O_RDONLY;
  }
  switch (disposition) {
    case FileCreateDispositionFlags::kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case FileCreateDispositionFlags::kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case FileCreateDispositionFlags::kOpenAlways: flags |= O_CREAT; break;
    case FileCreateDispositionFlags::kTruncateExisting: flags |= O_TRUNC; break;
    // No extra flag means that a missing file is an error. Combined values land here too:
    // kCreateNew | kCreateAlways is 3, which matches no case.
    default: break;  // kOpenExisting
  }
  if (!inheritable) flags |= O_CLOEXEC;
  return flags;
}

}  // namespace

int Open(const marrow::UTF16String& path, FileAccessFlags::Type access, FileShareModeFlags::Type,
         FileCreateDispositionFlags::Type disposition, FileAttributesFlags::Type attributes, bool inheritable,
         PlatformFileHandle& opened) {
  // POSIX has no share modes; other openers are never locked out.
  const mode_t mode = (attributes & FileAttributesFlags::kReadOnly) ? 0444 : 0666;
  // The mode matters only when this call creates the file, and the process umask still takes bits
  // away from it.
  const int fd = ::open(MakeStdString(path).c_str(), OpenFlags(access, disposition, inheritable), mode);
  if (fd < 0) return errno;
  opened = fd;
  return 0;
}

void Close(PlatformFileHandle handle) { ::close(static_cast<int>(handle)); }

}  // namespace Kiln::file_platform
