/*
 * Opens and closes files as Windows handles. Four small functions translate Kiln's own option
 * values into those of CreateFileW, since the two sets of numbers differ.
 */
#include <windows.h>

#include "FilePlatform.h"

namespace Kiln::file_platform {
namespace {

// The bits are independent, so kReadWrite (3) passes both tests and gives GENERIC_READ |
// GENERIC_WRITE.
DWORD Access(FileAccessFlags::Type access) {
  DWORD result = 0;
  if (access & FileAccessFlags::kRead) result |= GENERIC_READ;
  if (access & FileAccessFlags::kWrite) result |= GENERIC_WRITE;
  return result;
}

// A result of zero shares nothing: later opens that ask to read, write or delete fail until this
// handle is closed.
DWORD Share(FileShareModeFlags::Type share) {
  DWORD result = 0;
  if (share & FileShareModeFlags::kShareRead) result |= FILE_SHARE_READ;
  if (share & FileShareModeFlags::kShareWrite) result |= FILE_SHARE_WRITE;
  if (share & FileShareModeFlags::kShareDelete) result |= FILE_SHARE_DELETE;
  return result;
}

// A disposition is a single choice, not a set of bits, so a combined or unknown value falls to the
// default and creates nothing.
DWORD Disposition(FileCreateDispositionFlags::Type disposition) {
  switch (disposition) {
    case FileCreateDispositionFlags::kCreateNew: return CREATE_NEW;
    case FileCreateDispositionFlags::kCreateAlways: return CREATE_ALWAYS;
    case FileCreateDispositionFlags::kOpenAlways: return OPEN_ALWAYS;
    case FileCreateDispositionFlags::kTruncateExisting: return TRUNCATE_EXISTING;
    default: return OPEN_EXISTING;
  }
}

DWORD Attributes(FileAttributesFlags::Type attributes) {
  DWORD result = 0;
  if (attributes & FileAttributesFlags::kReadOnly) result |= FILE_ATTRIBUTE_READONLY;
  if (attributes & FileAttributesFlags::kHidden) result |= FILE_ATTRIBUTE_HIDDEN;
  if (attributes & FileAttributesFlags::kTemporary) result |= FILE_ATTRIBUTE_TEMPORARY;
  // FILE_ATTRIBUTE_NORMAL is valid only by itself, so it stands in when no other attribute was
  // chosen.
  return result ? result : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace

int Open(const marrow::UTF16String& path, FileAccessFlags::Type access, FileShareModeFlags::Type share,
         FileCreateDispositionFlags::Type disposition, FileAttributesFlags::Type attributes, bool inheritable,
         PlatformFileHandle& opened) {
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, inheritable ? TRUE : FALSE};
  HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), Access(access), Share(share), &security,
                            Disposition(disposition), Attributes(attributes), nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null. The last error is read only
  // then, because a successful CREATE_ALWAYS or OPEN_ALWAYS may set it as well.
  if (file == INVALID_HANDLE_VALUE) return int(GetLastError());
  opened = file;
  return 0;
}

void Close(PlatformFileHandle handle) { CloseHandle(handle); }

}  // namespace Kiln::file_platform
