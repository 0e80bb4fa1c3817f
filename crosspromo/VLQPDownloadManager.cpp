/*
 * Brings each download to its final place by way of a staging folder. StartDownload vets the name,
 * marks it as running and sends a GET that writes into the incoming folder. The completion handler
 * then judges the reply by size and by the caller's check, moves a good file into place, clears
 * the mark and reports the outcome. Initialise must come first, as it supplies the component whose
 * HTTP client sends the requests and whose end cancels them.
 */
#include "crosspromo/VLQPDownloadManager.h"

#include <algorithm>

#include "crosspromo/SomethingHere.h"
#include "crosspromo/VLQPromo.h"
#include "engine/io/Files.h"
#include "framework/CorvaneDebug.h"

namespace fs = std::filesystem;

namespace {

// A plain file name: no folder part, not "." or "..".
bool IsPlainName(const std::string& name) {
    // The name is appended to both the incoming and the destination folder, so a separator or ".."
    // could lead outside them. Backslashes are refused on every platform.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

engine::net::RequestId VLQPCrossPromoDownloader::Send(
    engine::net::Http& http, const std::string& uri, double timeoutSeconds, size_t maxBytes,
    engine::Object* owner, engine::net::FileDownloadCallback done) const {
    engine::net::FileDownloadRequest request;
    request.url = uri;
    request.path = m_targetFilePath;
    request.timeoutSeconds = timeoutSeconds;
    request.maxBytes = maxBytes;
    return engine::net::DownloadToFile(http, std::move(request), std::move(done), owner);
}

void VLQPDownloadManager::Initialise(SomethingHere* component) {
    m_auxBehaviour = component;
    m_currentlyDownloading.clear();
    const fs::path incoming = fs::path(VLQPromo::Config().PersistentDataPath) / INCOMING_FOLDER;
    // Clears out partial files that an interrupted run left behind.
    engine::Files::DeleteDirectory(incoming);
    engine::Files::CreateDirectory(incoming);
}

void VLQPDownloadManager::StartDownload(const std::string& localFileName,
                                        const std::string& destinationFolder,
                                        const std::string& uri, bool deleteDuplicateBeforeMoving,
                                        Callback callback, Check check) {
    (void)deleteDuplicateBeforeMoving;  // the move replaces the old file in one step either way
    // Two downloads of one name would write the same incoming file.
    if (std::find(m_currentlyDownloading.begin(), m_currentlyDownloading.end(), localFileName) !=
        m_currentlyDownloading.end())
        return;
    // Captures by reference, so it may be used only before callback is moved into the handler
    // below.
    auto fail = [&](const std::string& why) {
        VLQPromo::DebugLog("download " + localFileName + " refused: " + why);
        if (callback) callback(false);
    };
    if (!IsPlainName(localFileName)) return fail("not a file name");
    SomethingHere* aux = m_auxBehaviour.get();
    if (!aux) return fail("the kit is not started");

    const fs::path root = VLQPromo::Config().PersistentDataPath;
    const fs::path folder = root / destinationFolder;  // a full path stays as it is
    engine::Files::CreateDirectory(folder);
    const fs::path local = folder / localFileName;
    const fs::path incoming = root / INCOMING_FOLDER / localFileName;

    // Marked before sending, so the handler finds the name to erase however early it runs.
    m_currentlyDownloading.push_back(localFileName);
    VLQPCrossPromoDownloader downloader(incoming);
    // The handler holds a plain this, so the manager must outlive the requests it has sent.
    auto done = [this, localFileName, local, incoming, callback = std::move(callback),
                 check = std::move(check)](const engine::net::FileDownloadResult& r) {
        // Becomes true only if the transfer succeeded, the file is over 1,024 bytes, the check
        // passed and the move worked. A file of exactly 1,024 bytes is still taken for a message.
        bool moved = false;
        if (!r.ok()) {
            VLQPromo::DebugLog("download " + localFileName + " failed: " + r.error);
        } else if (engine::Files::Length(incoming) <= static_cast<int64_t>(kMinimumFileBytes)) {
            // What a server sends in place of a file is a short message (or nothing).
            auto text = engine::Files::ReadText(incoming);
            CorvaneDebug::LogError("[VLQPromo] " + localFileName + ": " + text.value_or(""));
        } else if (check && !check(incoming)) {
            VLQPromo::DebugLog("download " + localFileName + " is not usable");
        } else {
            moved = engine::Files::Move(incoming, local);
        }
        engine::Files::Delete(incoming);
        // The name is released before the callback, which may therefore start the same download
        // again.
        std::erase(m_currentlyDownloading, localFileName);
        if (callback) callback(moved);
    };
    downloader.Send(aux->http(), uri, timeoutSeconds, kMaxFileBytes, aux, std::move(done));
}
