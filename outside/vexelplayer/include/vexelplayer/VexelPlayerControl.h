#pragma once
// Test controls of the VexelPlayerWrapper stand-in: the call journal, forced
// failures and counters. Only tests include this header; module code and the
// host side never do.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/EngineDiagnostics.h"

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

// The engine's diagnostics, which the host side uses too, under the names
// the tests have always used.
using diagnostics::CheckMovie;
using diagnostics::Diagnostic;
using diagnostics::IdentifyMovie;
using diagnostics::MovieIdentity;

}  // namespace vexel::control
