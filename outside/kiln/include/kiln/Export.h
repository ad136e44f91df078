#pragma once
// Symbols of the Kiln foundation library that its users may link against.
#if defined(_WIN32)
#if defined(KILN_BUILDING)
#define KILN_API __declspec(dllexport)
#else
#define KILN_API __declspec(dllimport)
#endif
#else
#define KILN_API __attribute__((visibility("default")))
#endif
