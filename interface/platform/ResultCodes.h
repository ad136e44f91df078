/*
 * Gives the dispatcher and the code that calls it one set of named answers, and turns an answer
 * back into words for reports. Select hands these values back as they are, so changing a number
 * changes the answer its caller receives.
 */
#pragma once
// Every result code the module answers the host, with its meaning.
#include <cstdint>

namespace ImporterVexel::result {

inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kFileOpenFailed = 2;
// Also the answer to a close without an instance and to a request whose exception ended in an
// alert, so 3 alone does not tell these cases apart.
inline constexpr std::int32_t kUnsupported = 3;
inline constexpr std::int32_t kMemoryFailure = 4;
inline constexpr std::int32_t kGeneralFailure = 5;
inline constexpr std::int32_t kEngineInitFailed = 13;
inline constexpr std::int32_t kNoInstance = 99;
inline constexpr std::int32_t kFixedAnswer28 = 100;
inline constexpr std::int32_t kFixedAnswer36 = 101;
inline constexpr std::int32_t kBadFormatIndex = 301;
inline constexpr std::int32_t kInitialized = 400;

// A short description of `code`, for tools that report results to people.
inline const char* Describe(std::int32_t code) {
  switch (code) {
    case kSuccess: return "success";
    case kFileOpenFailed: return "the file could not be opened";
    case kUnsupported: return "not handled, or the request failed unexpectedly";
    case kMemoryFailure: return "out of memory (or an injected memory failure)";
    case kGeneralFailure: return "the player engine or a host call failed";
    case kEngineInitFailed: return "the player engine failed to initialise";
    case kNoInstance: return "no importer instance could be created";
    case kFixedAnswer28: return "fixed answer of selector 28";
    case kFixedAnswer36: return "fixed answer of selector 36";
    case kBadFormatIndex: return "no format with that index";
    case kInitialized: return "initialised";
    // Zero has its own case, so a positive code not listed, such as 7, reads as success, and -1
    // reads as unknown.
    default: return code > 0 ? "success (host value passed on)" : "unknown result";
  }
}

}  // namespace ImporterVexel::result
