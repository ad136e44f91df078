/*
 * Builds the alert texts in memory, each ended by a newline. Both dispatcher alerts start with the
 * same prefix and name the selector; the creation alert has its own opening and names the importer
 * type instead.
 */
#include "dispatch/AlertTexts.h"

#include <sstream>

namespace ImporterVexel::alerts {
namespace {

// "plugin.TsImportModule  importmod:0x<low 32 bits in hex>"
void WritePrefix(std::ostringstream& out, std::uintptr_t alertValue) {
  // Only the low half of a 64-bit address is printed: 0x7F0012345678 gives 0x12345678. The return
  // to decimal matters because the selector follows on the same stream, and 37 would otherwise
  // print as 25.
  out << "plugin.TsImportModule " << " importmod" << ":" << "0x" << std::hex
      << static_cast<std::uint32_t>(alertValue & 0xFFFFFFFFu) << std::dec;
}

}  // namespace

std::string ExceptionAlert(std::uintptr_t alertValue, std::int32_t selector, const char* what) {
  std::ostringstream out;
  WritePrefix(out, alertValue);
  out << " Threw an EXCEPTION during " << " selector" << ":" << selector << ". what() returned " << what << std::endl;
  return out.str();
}

std::string OtherExceptionAlert(std::uintptr_t alertValue, std::int32_t selector) {
  std::ostringstream out;
  WritePrefix(out, alertValue);
  out << " Threw an unknown EXCEPTION during " << " selector" << ":" << selector << std::endl;
  return out.str();
}

std::string CreationAlert(const char* typeName, const char* what) {
  std::ostringstream out;
  out << "<plugin.TsImportModule> An exception occured creating ImportModule " << typeName << " what() returned "
      << what << std::endl;
  return out.str();
}

}  // namespace ImporterVexel::alerts
