#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Error.h"

namespace engine {

namespace fs = std::filesystem;

// Files under the app's persistent data directory (or any path). Every call reports failure
// through its result; none throws.
class Files {
public:
    // The data directory: VARNHOLD_DATA_DIR, else $XDG_DATA_HOME/varnhold, else
    // ~/.local/share/varnhold. Setting it also reopens the preference store there.
    static void SetDataPath(const fs::path& dir);
    static fs::path DataPath();
    static fs::path Data(std::string_view relative) { return DataPath() / fs::path(relative); }

    static bool Exists(const fs::path& p);
    static bool IsFile(const fs::path& p);
    static bool IsDirectory(const fs::path& p);
    static bool CreateDirectory(const fs::path& p);  // with parents; true when it exists after
    // Regular files directly inside dir, sorted by name.
    static std::vector<fs::path> List(const fs::path& dir);
    static int64_t Length(const fs::path& p);  // -1 when missing
    static std::optional<int64_t> LastWriteUnixMs(const fs::path& p);
    static bool Copy(const fs::path& from, const fs::path& to);  // replaces `to`
    static bool Move(const fs::path& from, const fs::path& to);  // replaces `to`
    static bool Delete(const fs::path& p);                       // true when gone after
    static bool DeleteDirectory(const fs::path& p);

    // Whole files, read by common::ReadFile: a regular file (or a link to one) of at most
    // maxBytes; a directory, FIFO, device or larger file is refused at once, without blocking.
    // Each caller passes the cap that fits what it reads. On failure *err, when given, says why
    // (code ENOENT for a missing file).
    static constexpr size_t kDefaultMaxReadBytes = size_t{64} << 20;
    static std::optional<std::vector<uint8_t>> ReadAll(const fs::path& p,
                                                       size_t maxBytes = kDefaultMaxReadBytes,
                                                       common::Error* err = nullptr);
    static std::optional<std::string> ReadText(const fs::path& p,
                                               size_t maxBytes = kDefaultMaxReadBytes,
                                               common::Error* err = nullptr);
    // Writes beside the target and renames over it, so the target is either the old or the
    // new content, never a part (common::WriteAtomic; missing folders are made first). On
    // failure *err, when given, says why.
    static bool WriteAtomic(const fs::path& p, std::string_view data, common::Error* err = nullptr);
    static bool WriteAtomic(const fs::path& p, const std::vector<uint8_t>& data,
                            common::Error* err = nullptr);

    // Deletes the temporary files that atomic writes killed part-way left in `root` and the
    // folders below it (links are not followed), as common::RemoveWriteAtomicLeftovers does for
    // one folder. The paths removed.
    static std::vector<fs::path> RemoveWriteLeftovers(const fs::path& root);

    // Test hook: the next atomic write stops half-way, as if the process had died.
    static void FailNextWriteForTesting();
};

}  // namespace engine
