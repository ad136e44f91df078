#pragma once
// What each platform supplies to Kiln::File: opening and closing a handle.
#include "kiln/File.h"

namespace Kiln::file_platform {

// Opens the file; answers 0 and the handle, or the platform's error number.
int Open(const marrow::UTF16String& path, FileAccessFlags::Type access, FileShareModeFlags::Type share,
         FileCreateDispositionFlags::Type disposition, FileAttributesFlags::Type attributes, bool inheritable,
         PlatformFileHandle& opened);
void Close(PlatformFileHandle handle);

}  // namespace Kiln::file_platform
