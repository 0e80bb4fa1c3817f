#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "common/Error.h"

namespace common {

// Replaces `path` with `bytes` so that readers, and the file after a crash, see either the old
// content or the new, never a part: a temporary file in the same folder, written, synced,
// renamed over the target, then the folder synced. The folder must exist. A new file gets
// `permissions` less the umask; a replaced file gets the same (the old mode is not kept).
// On failure the target is untouched, no temporary file is left, *err (when given) holds the
// step that failed and the system's reason, and errno is that reason too. A folder whose file
// system refuses to be synced does not fail the write: the file is already in place.
bool WriteAtomic(const std::filesystem::path& path, std::string_view bytes, Error* err = nullptr,
                 unsigned permissions = 0644);
bool WriteAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                 Error* err = nullptr, unsigned permissions = 0644);

// True for the name of a temporary file that WriteAtomic makes beside its target
// ("<name>.tmp-<pid>-<n>"). Such a file outlives a write only when the process was killed
// during it: it is never a finished file.
bool IsWriteAtomicTemporary(std::string_view fileName);

// Deletes the temporary files in `dir` (not below it) that writers killed part-way left
// behind; those of this process or of another one still running are kept. The paths removed.
std::vector<std::filesystem::path> RemoveWriteAtomicLeftovers(const std::filesystem::path& dir);

}  // namespace common
