// The Windows library entry function.
#include <windows.h>

#include "entry/LibraryEntry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  ImporterVexel::LibraryEntry(instance, reason);
  return TRUE;
}
