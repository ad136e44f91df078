#pragma once
// The module's one export and the module object it hands to the dispatcher.
#include <cstdint>

#include "kiln/Module.h"
#include "kiln/ObjectPtr.h"
#include "platform/hostrecords/StdParms.h"

#if defined(_WIN32)
#define VXM_EXPORT __declspec(dllexport)
#else
#define VXM_EXPORT __attribute__((visibility("default")))
#endif

extern "C" VXM_EXPORT std::int32_t xImportEntry(std::int32_t selector, imStdParms* stdParms, void* param1,
                                                void* param2);

namespace ImporterVexel {

using ModulePtr = Kiln::ObjectPtr<Kiln::Module, Kiln::AtomicValue>;

// This library's module object, from process attach to process detach.
extern ModulePtr gModule;

// Runs one request through the dispatcher and stores its code in `result`.
std::int32_t ImportEntryCallback(std::int32_t selector, imStdParms* stdParms, void* param1, void* param2,
                                 std::int32_t* result);

}  // namespace ImporterVexel
