#pragma once
// The texts handed to the alert service for exceptions that escape a handler.
#include <cstdint>
#include <string>

namespace ImporterVexel::alerts {

// A standard exception in the dispatcher; `alertValue` is the instance (or 0).
std::string ExceptionAlert(std::uintptr_t alertValue, std::int32_t selector, const char* what);
// An exception of any other type in the dispatcher.
std::string OtherExceptionAlert(std::uintptr_t alertValue, std::int32_t selector);
// A standard exception while creating an importer of type `typeName`.
std::string CreationAlert(const char* typeName, const char* what);

}  // namespace ImporterVexel::alerts
