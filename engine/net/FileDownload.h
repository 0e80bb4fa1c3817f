#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/Http.h"

namespace engine::net {

// A GET whose body goes into a file instead of memory.
struct FileDownloadRequest {
    std::string url;
    std::filesystem::path path;  // its folder is created when missing
    std::vector<std::pair<std::string, std::string>> headers;
    double timeoutSeconds = 0;  // whole request; 0: the client's
    size_t maxBytes = 0;        // cap on the body; 0: the client's
};

struct FileDownloadResult {
    long status = 0;  // HTTP status of the final reply; 0 when none
    std::string reason;
    std::optional<uint64_t> declaredLength;  // its Content-Length, when it gave one
    uint64_t bytesWritten = 0;               // body bytes now in the file
    int blocksWritten = 0;                   // appends it took
    std::string error;  // why the download failed; empty when the whole body is in the file
    bool timedOut = false;
    std::string errorBody;  // the body of a reply that is not 2xx (never written to the file)

    // The reply was 2xx and every byte it declared is in the file (an empty body leaves no file).
    bool ok() const { return error.empty(); }
    bool fileExists() const { return ok() && bytesWritten > 0; }
};

// Streams the body of a 2xx reply into `path`: the file is created when the first data
// arrives (replacing one that is there, so download into a path of its own and move the file
// into place) and appended in blocks of kFileBlockBytes, the last one shorter. A transfer
// failure, an error status, a body over the cap or other than its declared length, a write
// failure, a time-out or a cancellation (explicit, by the owner's destruction or the
// client's) removes what was written; only a cancellation reports nothing. `done` runs once,
// on the thread that polls the client, after the file is closed. Returns the request's id.
inline constexpr size_t kFileBlockBytes = 4096;
using FileDownloadCallback = std::function<void(const FileDownloadResult&)>;
RequestId DownloadToFile(Http& http, FileDownloadRequest request, FileDownloadCallback done,
                         Object* owner = nullptr);

}  // namespace engine::net
