// The ELF loader's counterpart of the Windows library entry function: the
// same work on load and on unload.
#include "entry/LibraryEntry.h"

namespace {

Kiln::InstanceHandle ThisLibrary() { return reinterpret_cast<void*>(&ImporterVexel::LibraryEntry); }

__attribute__((constructor)) void OnLoad() { ImporterVexel::LibraryEntry(ThisLibrary(), ImporterVexel::kProcessAttach); }
__attribute__((destructor)) void OnUnload() { ImporterVexel::LibraryEntry(ThisLibrary(), ImporterVexel::kProcessDetach); }

}  // namespace
