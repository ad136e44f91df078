#pragma once
// What the library does when the process loads and unloads it.
#include "entry/Entry.h"

namespace ImporterVexel {

inline constexpr unsigned long kProcessDetach = 0;
inline constexpr unsigned long kProcessAttach = 1;
inline constexpr unsigned long kThreadAttach = 2;
inline constexpr unsigned long kThreadDetach = 3;

// Attach creates the module object in gModule; detach releases it. Answers
// true for every reason, also when the module object cannot be created.
bool LibraryEntry(Kiln::InstanceHandle instance, unsigned long reason);

// Empties `holder` and gives up its reference: the module object is destroyed
// (and its count block disposed of) only when no other holder is left.
void ReleaseModuleObject(ModulePtr& holder);

}  // namespace ImporterVexel
