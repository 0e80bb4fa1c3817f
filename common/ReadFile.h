#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/Error.h"

namespace common {

// The whole content of a regular file (or of a symbolic link to one) of at most maxBytes
// bytes. It never blocks and never throws: a directory (EISDIR), a FIFO, a device or a socket
// (ENODEV) is refused as soon as it is opened, and a file over maxBytes (EFBIG) is refused
// without being read. A missing file fails with ENOENT; *err, when given, holds the code and a
// text that names the path.
std::optional<std::string> ReadFile(const std::filesystem::path& path, size_t maxBytes,
                                    Error* err = nullptr);
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                       size_t maxBytes, Error* err = nullptr);

// Renames a damaged file out of the way, beside itself, as "<name>.bad-<yyyyMMdd-HHmmss>"
// (local time; "-2", "-3", ... appended while that name is taken), so that nothing is lost when
// a new file takes its place. The new path, or nothing with *err when it could not be moved.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path,
                                               Error* err = nullptr);

}  // namespace common
