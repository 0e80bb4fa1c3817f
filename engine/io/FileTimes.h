#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace engine {

// A file's creation and last-write times in Unix milliseconds; none when the file is missing
// or cannot be read. None throws.
class FileTimes {
public:
    // The file system's birth time where it keeps one, else the earlier of the last status
    // change and the last write.
    static std::optional<int64_t> CreationUnixMs(const std::filesystem::path& p);
    static std::optional<int64_t> LastWriteUnixMs(const std::filesystem::path& p);
};

}  // namespace engine
