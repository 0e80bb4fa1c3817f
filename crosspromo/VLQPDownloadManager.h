#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/net/FileDownload.h"

class SomethingHere;

// Writes one download's body to its file: a streaming GET into the incoming folder, in blocks
// of 4,096 bytes (engine/net/FileDownload.h), the file created when the first data arrives.
class VLQPCrossPromoDownloader {
public:
    explicit VLQPCrossPromoDownloader(std::filesystem::path targetFilePath)
        : m_targetFilePath(std::move(targetFilePath)) {}
    const std::filesystem::path& targetFilePath() const { return m_targetFilePath; }

    // Sends the GET on `http`; cancelled when `owner` goes.
    engine::net::RequestId Send(engine::net::Http& http, const std::string& uri,
                                double timeoutSeconds, size_t maxBytes, engine::Object* owner,
                                engine::net::FileDownloadCallback done) const;

private:
    std::filesystem::path m_targetFilePath;
};

// Runs the kit's downloads, one per local file name at a time. Each streams into
// grid_incoming and is moved into its folder only when it arrived whole and looks complete.
class VLQPDownloadManager {
public:
    static constexpr const char* INCOMING_FOLDER = "grid_incoming";
    // A reply of this many bytes or fewer is a message from the server, not a file.
    static constexpr size_t kMinimumFileBytes = 1024;
    static constexpr size_t kMaxFileBytes = 16u << 20;

    using Callback = std::function<void(bool success)>;
    // Looks at a complete incoming file before it is moved into place; false drops it.
    using Check = std::function<bool(const std::filesystem::path& incoming)>;

    // Keeps the component and empties grid_incoming (creating it when missing).
    void Initialise(SomethingHere* component);
    // Downloads `uri` to destinationFolder/localFileName (the folder relative to the kit's
    // data folder, or a full path), unless a download of that name runs: then nothing happens
    // and the callback is not called. The callback gets true when the file is in place. A
    // failure (network, HTTP status, time-out, a body cut short of its declared length, of
    // kMinimumFileBytes or fewer, over kMaxFileBytes, refused by `check`) deletes the incoming
    // file and leaves whatever is at the destination untouched. The move replaces that file in
    // one step, so it is never deleted first, whatever deleteDuplicateBeforeMoving says.
    void StartDownload(const std::string& localFileName, const std::string& destinationFolder,
                       const std::string& uri, bool deleteDuplicateBeforeMoving, Callback callback,
                       Check check = {});
    bool HasPendingDownloads() const { return !m_currentlyDownloading.empty(); }
    const std::vector<std::string>& currentlyDownloading() const { return m_currentlyDownloading; }

    double timeoutSeconds = 30;

private:
    std::vector<std::string> m_currentlyDownloading;
    engine::Ref<SomethingHere> m_auxBehaviour;
};
