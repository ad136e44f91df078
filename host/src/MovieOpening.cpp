/*
 * Initialises the module and opens movies, turning refusals into a MovieRefused exception that
 * carries the step, the result code and, for a movie, the first error found. The engine's
 * diagnosis runs only after a failure, so a successful open does not pay for it. The formatters
 * here also serve single findings.
 */
#include "host/MovieOpening.h"

#include <utility>

#include "platform/ResultCodes.h"

namespace host {
namespace {

const char* SeverityName(const vexel::diagnostics::Diagnostic& d) {
  using Severity = vexel::diagnostics::Diagnostic::Severity;
  return d.severity == Severity::kError ? "error" : d.severity == Severity::kWarning ? "warning" : "note";
}

// Empty when the diagnosis has no error, which can happen although the module refused the movie;
// Explain then shows the result code alone.
std::optional<vexel::diagnostics::Diagnostic> FirstError(const std::string& utf8Path) {
  for (auto& d : vexel::diagnostics::CheckMovie(utf8Path)) {
    if (d.severity == vexel::diagnostics::Diagnostic::Severity::kError) return std::move(d);
  }
  return std::nullopt;
}

void ExpectMovie(std::int32_t code, const std::string& step, const std::string& utf8Path) {
  if (code == 0) return;
  throw MovieRefused(Refusal{step + " " + utf8Path, code, FirstError(utf8Path)});
}

}  // namespace

// Gives text such as "error at 3:14: where: message". A line of 0 or less means no known place and
// drops the position.
std::string FormatDiagnostic(const vexel::diagnostics::Diagnostic& d) {
  std::string text = SeverityName(d);
  if (d.line > 0) text += " at " + std::to_string(d.line) + ":" + std::to_string(d.column);
  text += ": ";
  if (!d.where.empty()) text += d.where + ": ";
  return text + d.message;
}

std::string FormatFinding(const std::string& movie, const vexel::diagnostics::Diagnostic& d) {
  std::string text = movie;
  if (d.line > 0) text += ":" + std::to_string(d.line) + ":" + std::to_string(d.column);
  text += ": " + std::string(SeverityName(d)) + ": ";
  if (!d.where.empty()) text += d.where + ": ";
  return text + d.message;
}

std::string Explain(const Refusal& refusal) {
  std::string text = refusal.step + " failed: result " + std::to_string(refusal.code) + " (" +
                     ImporterVexel::result::Describe(refusal.code) + ")";
  if (refusal.diagnostic) text += ": " + FormatDiagnostic(*refusal.diagnostic);
  return text;
}

// The base is initialised before the member, so Explain reads the refusal before it is moved from.
MovieRefused::MovieRefused(Refusal refusal) : std::runtime_error(Explain(refusal)), why(std::move(refusal)) {}

void InitializeModule(ImporterHost& host) {
  const std::int32_t code = host.Initialize();
  // Success here is kInitialized, so the test against 0 in ExpectMovie does not fit.
  if (code != ImporterVexel::result::kInitialized) throw MovieRefused(Refusal{"initialise", code, std::nullopt});
}

// The order matters: Describe sends the instance that Open obtained.
void OpenMovie(HostFile& file, const std::string& utf8Path) {
  ExpectMovie(file.Open(0), "open", utf8Path);
  ExpectMovie(file.Describe(), "describe", utf8Path);
}

}  // namespace host
