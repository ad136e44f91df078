// The movie checker: the loader's findings about a file, for people who
// write or export movies, each placed by line and column where the
// document's text shows it.
#include <optional>

#include "File.h"
#include "JsonPlace.h"
#include "LottieContainer.h"
#include "Movie.h"
#include "diagnostics/EngineDiagnostics.h"

namespace vexel::diagnostics {
namespace {

// The JSON pointer a finding is about: its own, or its place when that is one
// (a Lottie finding's place is a pointer, a VXM finding's a name).
std::string PointerOf(const std::string& pointer, const std::string& where) {
  if (!pointer.empty() || where.empty() || where[0] != '/') return pointer;
  return where;
}

// Gives findings with a pointer and no place yet their line and column in
// a plain document (in a container, the document is not the file's text).
void Place(const std::string& utf8Path, std::vector<Diagnostic>& found,
           const std::vector<std::optional<std::string>>& pointers) {
  bool any = false;
  for (std::size_t k = 0; k < found.size(); ++k) any = any || (found[k].line == 0 && pointers[k]);
  if (!any) return;
  std::string text;
  if (ReadMovieFile(utf8Path, kMaxFileBytes, text).error != LoadError::kNone) return;
  LottieContainer file;
  if (OpenLottieContainer(std::move(text), file).error != LoadError::kNone) return;
  if (file.kind != LottieContainer::Kind::kPlain) return;
  std::vector<std::string> wanted;
  std::vector<std::size_t> of;
  for (std::size_t k = 0; k < found.size(); ++k) {
    if (found[k].line != 0 || !pointers[k]) continue;
    wanted.push_back(*pointers[k]);
    of.push_back(k);
  }
  const std::vector<TextPlace> places = PlacesOfPointers(file.document, wanted);
  for (std::size_t k = 0; k < of.size(); ++k) {
    found[of[k]].line = places[k].line;
    found[of[k]].column = places[k].column;
  }
}

}  // namespace

std::vector<Diagnostic> CheckMovie(const std::string& utf8Path) {
  Movie movie;
  const LoadResult result = LoadMovieFile(utf8Path, movie);
  std::vector<Diagnostic> found;
  std::vector<std::optional<std::string>> pointers;  // none: the finding has no place in the text
  if (result.error != LoadError::kNone) {
    Diagnostic error;
    error.code = static_cast<std::int32_t>(result.error);
    error.line = result.line;
    error.column = result.column;
    error.where = result.where;
    error.message = result.reason;
    found.push_back(std::move(error));
    // A file that is missing or unreadable has no text to point into; an
    // error of the whole document stands at its start.
    const bool read = result.error != LoadError::kMissing && result.error != LoadError::kUnreadable;
    pointers.push_back(read ? std::optional(PointerOf(result.pointer, result.where)) : std::nullopt);
  }
  for (const LoadWarning& w : result.warnings) {
    Diagnostic warning;
    warning.severity =
        w.kind == LoadWarning::Kind::kNote ? Diagnostic::Severity::kNote : Diagnostic::Severity::kWarning;
    warning.where = w.where;
    warning.message = w.message;
    found.push_back(std::move(warning));
    const std::string pointer = PointerOf(w.pointer, w.where);
    pointers.push_back(pointer.empty() ? std::nullopt : std::optional(pointer));
  }
  Place(utf8Path, found, pointers);
  return found;
}

MovieIdentity IdentifyMovie(const std::string& utf8Path) {
  Movie movie;
  if (LoadMovieFile(utf8Path, movie).error != LoadError::kNone) return {};
  return {movie.lottie ? "Lottie" : "VXM", movie.name, movie.frameRate};
}

}  // namespace vexel::diagnostics
