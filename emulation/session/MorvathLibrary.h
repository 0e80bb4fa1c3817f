#pragma once

#include <string>

// Where the bridge finds libmorvathDX. The library is opened on the first entry-point call and
// stays loaded for the life of the process (the core's threads may still run at exit).
class MorvathLibrary {
public:
    // MORVATH_LIB when set and not empty, else <folder of the program>/../lib/libmorvathDX.so.
    // The library is opened from there once, on the first entry-point call.
    static std::string Path();
    // The address of one entry point; null (logged) when the library or the name is missing.
    static void* Symbol(const char* name);
    // Whether the library could be opened (opens it on the first call).
    static bool Available();
};
