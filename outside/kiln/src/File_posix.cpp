#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "kiln/File.h"
#include "FileControl.h"
#include "kiln/StringConversion.h"

namespace Kiln {
namespace {
int OpenFlags(FileAccessFlags::Type access, FileCreateDispositionFlags::Type disposition, bool inheritable) {
  int flags = 0;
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
    default: break;  // kOpenExisting
  }
  if (!inheritable) flags |= O_CLOEXEC;
  return flags;
}
}  // namespace

File::File() : handle(InvalidPlatformFileHandle()) {}

File::~File() { Close(); }

int File::Create(const marrow::UTF16String& path, FileAccessFlags::Type access, FileShareModeFlags::Type share,
                 FileCreateDispositionFlags::Type disposition, FileAttributesFlags::Type attributes,
                 bool inheritable) {
  // POSIX has no share modes; other openers are never locked out.
  Close();
  if (file_control::RecordCreate({path, access, share, disposition, attributes, inheritable})) return EACCES;
  const mode_t mode = (attributes & FileAttributesFlags::kReadOnly) ? 0444 : 0666;
  const int fd = ::open(MakeStdString(path).c_str(), OpenFlags(access, disposition, inheritable), mode);
  if (fd < 0) return errno;
  handle = fd;
  file_control::CountOpen(1);
  return 0;
}

PlatformFileHandle File::GetPlatformFileHandle() const { return handle; }

void File::Close() {
  if (handle == InvalidPlatformFileHandle()) return;
  ::close(static_cast<int>(handle));
  handle = InvalidPlatformFileHandle();
  file_control::CountOpen(-1);
}

}  // namespace Kiln
