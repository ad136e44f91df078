// The movie checker: the loader's findings about a file, for people who
// write or export movies.
#include "Movie.h"
#include "diagnostics/EngineDiagnostics.h"

namespace vexel::diagnostics {

std::vector<Diagnostic> CheckMovie(const std::string& utf8Path) {
  Movie movie;
  const LoadResult result = LoadMovieFile(utf8Path, movie);
  std::vector<Diagnostic> found;
  if (result.error != LoadError::kNone) {
    Diagnostic error;
    error.code = static_cast<std::int32_t>(result.error);
    error.line = result.line;
    error.column = result.column;
    error.where = result.where;
    error.message = result.reason;
    found.push_back(std::move(error));
  }
  for (const LoadWarning& w : result.warnings) {
    Diagnostic warning;
    warning.severity =
        w.kind == LoadWarning::Kind::kNote ? Diagnostic::Severity::kNote : Diagnostic::Severity::kWarning;
    warning.where = w.where;
    warning.message = w.message;
    found.push_back(std::move(warning));
  }
  return found;
}

MovieIdentity IdentifyMovie(const std::string& utf8Path) {
  Movie movie;
  if (LoadMovieFile(utf8Path, movie).error != LoadError::kNone) return {};
  return {movie.lottie ? "Lottie" : "VXM", movie.name};
}

}  // namespace vexel::diagnostics
