/*
 * Ties the life of gModule to the library: attach fills it, detach drops its reference, and thread
 * notifications change nothing.
 */
#include "entry/LibraryEntry.h"

namespace ImporterVexel {

bool LibraryEntry(Kiln::InstanceHandle instance, unsigned long reason) {
  switch (reason) {
    case kProcessAttach:
      Kiln::Module::Create(instance, gModule);  // a failure leaves gModule empty; requests still run
      break;
    case kProcessDetach:
      ReleaseModuleObject(gModule);
      break;
    default:
      break;
  }
  return true;
}

void ReleaseModuleObject(ModulePtr& holder) {
  const ModulePtr::Raw raw = holder.Detach();
  // A holder that was already empty has no count block, as after a failed creation, so there is no
  // reference to give up.
  if (!raw.count) return;
  if (Kiln::AtomicValue::Decrement(raw.count) != 0) return;
  delete raw.object;
  Kiln::Allocator::Dispose(raw.count, ModulePtr::kCountBlockSize);
}

}  // namespace ImporterVexel
