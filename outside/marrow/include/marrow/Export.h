#pragma once
// Symbols of the marrow core library that its users may link against.
#if defined(_WIN32)
#if defined(MARROW_BUILDING)
#define MARROW_API __declspec(dllexport)
#else
#define MARROW_API __declspec(dllimport)
#endif
#else
#define MARROW_API __attribute__((visibility("default")))
#endif
