#pragma once

#include <string>
#include <string_view>

namespace common {

// Why an operation failed: a code (an errno value where a system call failed; never 0 for a
// failure) and a text for people and logs. A default Error is success.
struct Error {
    int code = 0;
    std::string message;

    bool ok() const { return code == 0; }

    // "<what>: <the system's text for code>"; a code of 0 counts as EIO.
    static Error FromErrno(int code, std::string_view what);
    // The same with the current errno.
    static Error FromErrno(std::string_view what);
};

// Stores `error` in *out when out is given; false, so that `return Fail(err, ...)` reads well.
bool Fail(Error* out, Error error);

}  // namespace common
