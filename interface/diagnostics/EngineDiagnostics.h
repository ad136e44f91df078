#pragma once
// What the player engine tells people about a movie file, apart from playing
// it: the checker's findings and what it reads the file as. The host side (vxm,
// the MLT producer) explains a refused movie from here; the module plays
// movies only through the engine's VPW_ calls and never includes this header.
//
// Every function here reads the file itself, without a player, from any
// thread.
#include <cstdint>
#include <string>
#include <vector>

#if defined(_WIN32)
#if defined(VPW_BUILDING)
#define VPD_API __declspec(dllexport)
#else
#define VPD_API __declspec(dllimport)
#endif
#else
#define VPD_API __attribute__((visibility("default")))
#endif

namespace vexel::diagnostics {

// One finding of the movie checker: an error refuses the movie, a warning
// names what the engine ignores or does not draw, a note what it changed in
// the document so that it plays as exported.
struct Diagnostic {
  enum class Severity { kError, kWarning, kNote } severity = Severity::kError;
  std::int32_t code = 0;    // the load error code (10 to 14) for errors, 0 for warnings and notes
  std::int64_t line = 0;    // 1-based place in the file's text, 0 where there is none
  std::int64_t column = 0;
  std::string where;        // the part of the movie, e.g. "shape 3", or empty
  std::string message;      // what is wrong, one line
};

// The loader's diagnosis of the movie file at `utf8Path`: the error that
// refuses it, if any, warnings for what the loader ignores and notes for what
// it changed. An empty list means the movie loads as written.
VPD_API std::vector<Diagnostic> CheckMovie(const std::string& utf8Path);

// What the engine reads a movie file as: its dialect ("VXM" or "Lottie"; empty
// when the file does not load), its name (a Lottie composition's "nm"; empty
// where there is none) and the frame rate the file states (0 where it states
// none, and a host chooses one).
struct MovieIdentity {
  std::string dialect;
  std::string name;
  double frameRate = 0;
};
VPD_API MovieIdentity IdentifyMovie(const std::string& utf8Path);

}  // namespace vexel::diagnostics
