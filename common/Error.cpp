/*
 * Turns errno values into Error objects and hands them to callers; both FromErrno forms meet in
 * one, where 0 becomes EIO lest ok() report success.
 */
#include "common/Error.h"

#include <cerrno>
#include <cstring>

namespace common {

Error Error::FromErrno(int code, std::string_view what) {
    if (code == 0) code = EIO;
    Error e;
    e.code = code;
    e.message = std::string(what) + ": " + std::strerror(code);
    return e;
}

Error Error::FromErrno(std::string_view what) {
    return FromErrno(errno, what);
}

bool Fail(Error* out, Error error) {
    if (out) *out = std::move(error);
    return false;
}

}  // namespace common
