#include "vxm/Diagnostics.h"

namespace vxm {

std::string FormatDiagnostic(const vexel::diagnostics::Diagnostic& d) {
  using Severity = vexel::diagnostics::Diagnostic::Severity;
  std::string text = d.severity == Severity::kError ? "error" : d.severity == Severity::kWarning ? "warning" : "note";
  if (d.line > 0) text += " at " + std::to_string(d.line) + ":" + std::to_string(d.column);
  text += ": ";
  if (!d.where.empty()) text += d.where + ": ";
  return text + d.message;
}

}  // namespace vxm
