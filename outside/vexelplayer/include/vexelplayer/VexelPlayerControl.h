#pragma once
// Test and diagnostic controls of the VexelPlayerWrapper stand-in. Module code
// never includes this header.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#if defined(VPW_BUILDING)
#define VPC_API __declspec(dllexport)
#else
#define VPC_API __declspec(dllimport)
#endif
#else
#define VPC_API __attribute__((visibility("default")))
#endif

namespace vexel::control {

// Error codes of the engine (a VPError of 0 is success).
enum Error : std::int32_t {
  kNotInitialized = 1,
  kBadPlayer = 2,
  kOutOfMemory = 3,
  kNoMovie = 4,
  kBadFrame = 5,
  kNoBitmap = 6,
  kBadBitmap = 7,
  kBadRegion = 8,
  kBadArgument = 9,
  kScreenMismatch = 20,
  kCannotDraw = 21,  // the frame holds a shape the drawing context cannot draw
  kWrongThread = 90,
  kForced = 99,  // the default code of a forced failure
  // 10 to 14: movie load failures (missing, unreadable, malformed, version, out of range)
};

// One VPW_ call as the engine saw it.
struct CallRecord {
  std::string call;               // e.g. "VPW_GotoFrame"
  const void* player = nullptr;   // the VPP record's address, or null
  std::vector<std::int64_t> args; // the integer arguments after the record
  std::thread::id thread;
  std::int32_t result = 0;        // the VPError answered (0 for calls without one)
};

VPC_API std::vector<CallRecord> Journal();
VPC_API void ClearJournal();
// The journal's calls of one name, in order.
VPC_API std::vector<CallRecord> Calls(const std::string& call);

// Makes call `call` fail with `error`: `skip` calls succeed first, then `times`
// calls fail (-1: every later call).
VPC_API void FailCall(const std::string& call, std::int32_t error = kForced, int skip = 0, int times = 1);
VPC_API void ClearFailures();

// The message of the last failed call, for diagnostics.
VPC_API std::string LastError();
// Calls made off the engine's thread since VPW_Initialize.
VPC_API long WrongThreadCalls();
// Players alive (each in memory from the host's allocate callback).
VPC_API long LivePlayers();
// Whether Lottie documents beyond the engine's resource budget are refused
// (the default). Tests of rlottie's own defences behind it switch it off.
VPC_API void EnforceLottieBudget(bool enforced);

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
  std::int64_t count = 1;   // the findings this one stands for: "12 more warnings" stands for 12
};

// The loader's diagnosis of the movie file at `utf8Path`, without a player
// and from any thread: the error that refuses it, if any, warnings for what
// the loader ignores and notes for what it changed. An empty list means the
// movie loads as written.
VPC_API std::vector<Diagnostic> CheckMovie(const std::string& utf8Path);

// What the engine reads a movie file as, for people: its dialect ("VXM" or
// "Lottie"; empty when the file does not load), its name (a Lottie
// composition's "nm"; empty where there is none) and the frame rate the
// file states (0 where it states none, and a host chooses one).
struct MovieIdentity {
  std::string dialect;
  std::string name;
  double frameRate = 0;
};
VPC_API MovieIdentity IdentifyMovie(const std::string& utf8Path);

}  // namespace vexel::control
