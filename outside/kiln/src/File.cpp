/*
 * Owns at most one platform handle, which holds the invalid value while nothing is open. Create
 * passes the call through the test hooks before the platform layer opens the file, and the open
 * count changes together with the handle.
 */
#include "kiln/File.h"

#include "FileControl.h"
#include "FilePlatform.h"

namespace Kiln {

File::File() : handle(InvalidPlatformFileHandle()) {}

File::~File() { Close(); }

int File::Create(const marrow::UTF16String& path, FileAccessFlags::Type access, FileShareModeFlags::Type share,
                 FileCreateDispositionFlags::Type disposition, FileAttributesFlags::Type attributes,
                 bool inheritable) {
  // Closing first means that a Create that fails, by force or for real, leaves the object closed.
  Close();
  if (file_control::RecordCreate({path, access, share, disposition, attributes, inheritable})) {
    return file_control::kForcedFailure;
  }
  PlatformFileHandle opened = InvalidPlatformFileHandle();
  const int error = file_platform::Open(path, access, share, disposition, attributes, inheritable, opened);
  if (error != 0) return error;
  handle = opened;
  file_control::CountOpen(1);
  return 0;
}

PlatformFileHandle File::GetPlatformFileHandle() const { return handle; }

void File::Close() {
  if (handle == InvalidPlatformFileHandle()) return;
  file_platform::Close(handle);
  // Without this reset the destructor would close the handle and lower the count a second time.
  handle = InvalidPlatformFileHandle();
  file_control::CountOpen(-1);
}

}  // namespace Kiln
