/*
 * Passes a host request to the dispatcher inside an error guard. xImportEntry binds the request to
 * ImportEntryCallback and hands that call to RunGuarded; the dispatcher's code comes back through
 * result, unless the guard reports kFailed and the general failure code replaces it.
 */
#include "entry/Entry.h"

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>

#include "importer/ImporterVexel.h"
#include "marrow/config/ErrorManager.h"
#include "platform/ResultCodes.h"

namespace ImporterVexel {

ModulePtr gModule;

std::int32_t ImportEntryCallback(std::int32_t selector, imStdParms* stdParms, void* param1, void* param2,
                                 std::int32_t* result) {
  *result = ImporterVexel::DispatchSelector(gModule.Get(), selector, stdParms, param1, param2);
  return 0;
}

}  // namespace ImporterVexel

extern "C" std::int32_t xImportEntry(std::int32_t selector, imStdParms* stdParms, void* param1, void* param2) {
  std::int32_t result = 0;
  // bind copies its arguments, so result goes in by address; the callback's own return value is
  // dropped by the void wrapper below.
  auto call = boost::bind(&ImporterVexel::ImportEntryCallback, selector, stdParms, param1, param2, &result);
  marrow::config::ErrorManager& errors = marrow::config::ErrorManager::Get(false);
  boost::function<void()> guarded(call);
  if (errors.RunGuarded(guarded) == marrow::config::ErrorManager::kFailed) {
    return ImporterVexel::result::kGeneralFailure;
  }
  return result;
}
