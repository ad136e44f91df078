/*
 * Turns one finding into one line of text in either of two layouts, which share the severity word
 * and drop the place when the line is not positive and the part when it is empty.
 */
#include "vxm/Diagnostics.h"

namespace vxm {
namespace {

const char* SeverityName(const vexel::control::Diagnostic& d) {
  using Severity = vexel::control::Diagnostic::Severity;
  return d.severity == Severity::kError ? "error" : d.severity == Severity::kWarning ? "warning" : "note";
}

}  // namespace

std::string FormatDiagnostic(const vexel::control::Diagnostic& d) {
  std::string text = SeverityName(d);
  if (d.line > 0) text += " at " + std::to_string(d.line) + ":" + std::to_string(d.column);
  text += ": ";
  if (!d.where.empty()) text += d.where + ": ";
  return text + d.message;
}

std::string FormatFinding(const std::string& movie, const vexel::control::Diagnostic& d) {
  std::string text = movie;
  if (d.line > 0) text += ":" + std::to_string(d.line) + ":" + std::to_string(d.column);
  // The severity becomes a std::string first, since + cannot join two character pointers.
  text += ": " + std::string(SeverityName(d)) + ": ";
  if (!d.where.empty()) text += d.where + ": ";
  return text + d.message;
}

}  // namespace vxm
