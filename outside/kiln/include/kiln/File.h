#pragma once
#include <cstdint>

#include "kiln/Export.h"
#include "marrow/Strings.h"

namespace Kiln {

// Values of File::Create's arguments. Each names one platform open option; see
// docs/framework.md for how they map onto open(2) and CreateFileW.
namespace FileAccessFlags {
using Type = std::uint32_t;
enum : Type { kRead = 1, kWrite = 2, kReadWrite = 3 };
}  // namespace FileAccessFlags

namespace FileShareModeFlags {
using Type = std::uint32_t;
enum : Type { kShareNone = 0, kShareRead = 1, kShareWrite = 2, kShareDelete = 4 };
}  // namespace FileShareModeFlags

namespace FileCreateDispositionFlags {
using Type = std::uint32_t;
enum : Type { kCreateNew = 1, kCreateAlways = 2, kOpenAlways = 4, kOpenExisting = 8, kTruncateExisting = 16 };
}  // namespace FileCreateDispositionFlags

namespace FileAttributesFlags {
using Type = std::uint32_t;
enum : Type { kNormal = 0, kReadOnly = 1, kHidden = 2, kTemporary = 4 };
}  // namespace FileAttributesFlags

#if defined(_WIN32)
using PlatformFileHandle = void*;  // a Windows HANDLE
inline PlatformFileHandle InvalidPlatformFileHandle() { return reinterpret_cast<void*>(~std::uintptr_t(0)); }
#else
using PlatformFileHandle = std::intptr_t;  // a file descriptor
inline PlatformFileHandle InvalidPlatformFileHandle() { return -1; }
#endif

// One platform file, open or not.
class KILN_API File {
 public:
  File();
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens the file at `path`, closing whatever this object held before.
  // Answers 0, or the platform's error number; on failure the handle is
  // invalid. `inheritable` lets child processes inherit the handle.
  int Create(const marrow::UTF16String& path, FileAccessFlags::Type access, FileShareModeFlags::Type share,
             FileCreateDispositionFlags::Type disposition, FileAttributesFlags::Type attributes, bool inheritable);

  // The open file's platform handle, or InvalidPlatformFileHandle().
  PlatformFileHandle GetPlatformFileHandle() const;

  // Closes the file; closing a closed file does nothing.
  void Close();

  // For tests: files open through Kiln in the whole process, the arguments
  // of the last Create, and a way to make the next `count` Creates fail.
  struct CreateCall {
    marrow::UTF16String path;
    FileAccessFlags::Type access = 0;
    FileShareModeFlags::Type share = 0;
    FileCreateDispositionFlags::Type disposition = 0;
    FileAttributesFlags::Type attributes = 0;
    bool inheritable = false;
  };
  static long OpenCount();
  static CreateCall LastCreate();
  static void FailNextCreates(int count);

 private:
  PlatformFileHandle handle;
};

}  // namespace Kiln
