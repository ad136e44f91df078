/*
 * Applies a name or priority to the calling thread through the Windows API, so each thread has to
 * call these for itself.
 */
#include <windows.h>

#include "marrow/threads/NamedThread.h"
#include "marrow/utility/UTFConversion.h"

namespace marrow::threads {

void SetPlatformThreadName(const std::string& name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // Looked up at run time: older Windows releases lack the call.
  const auto set = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (!set) return;
  // A named local keeps the buffer alive during the call below.
  const UTF16String wide = utility::UTF8to16(AsUTF8(name));
  set(GetCurrentThread(), reinterpret_cast<PCWSTR>(wide.c_str()));
}

void SetPlatformThreadPriority(ThreadPriority priority) {
  // Indexed by the value of ThreadPriority, so the order must match the enum: kHighest is 5 and
  // picks the last entry.
  static const int kPriorities[] = {THREAD_PRIORITY_IDLE,   THREAD_PRIORITY_LOWEST,       THREAD_PRIORITY_BELOW_NORMAL,
                                    THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST};
  const int index = static_cast<int>(priority);
  // Out-of-range values are ignored like kNormal.
  if (index >= 0 && index < 6 && priority != ThreadPriority::kNormal) SetThreadPriority(GetCurrentThread(), kPriorities[index]);
}

}  // namespace marrow::threads
