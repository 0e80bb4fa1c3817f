/*
 * Keeps the grid folder in step with the ad list and turns its images into pooled sprites.
 * Metadata and images both arrive through the download manager, but only metadata is examined
 * before it is put in place; an image is first decoded when a view requests it. A request tries
 * the pool, then the file, and a missing file starts a download while the caller gets null.
 * Initialise must come first, since it sets the folder, the pools and the manager that the other
 * methods test for.
 */
#include "crosspromo/VLQPResourceManager.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "crosspromo/VLQPDownloadManager.h"
#include "crosspromo/VLQPromo.h"
#include "crosspromo/VLQPromoDataParser.h"
#include "engine/gfx/TextureFile.h"
#include "engine/io/Files.h"

namespace fs = std::filesystem;

namespace {

// The length is checked before reading, so an oversized file is never loaded into memory. A
// negative length counts as no document.
std::optional<std::string> ReadDocument(const fs::path& path) {
    const int64_t length = engine::Files::Length(path);
    if (length < 0 || length > static_cast<int64_t>(VLQPromoDataParser::kMaxDocumentBytes))
        return std::nullopt;
    return engine::Files::ReadText(path);
}

}  // namespace

void VLQPResourceManager::Initialise(VLQPDownloadManager* downloadManager, int32_t iconPoolSize,
                                     int32_t mainPoolSize) {
    // Kept as a plain pointer, so the download manager has to outlive its use here.
    m_downloadManager = downloadManager;
    m_iconImagePool = std::make_unique<VLQPromoTexturePool>(iconPoolSize);
    m_mainImagePool = std::make_unique<VLQPromoTexturePool>(mainPoolSize);
    m_localFolder = (fs::path(VLQPromo::Config().PersistentDataPath) / DESTINATION_FOLDER).string();
    engine::Files::CreateDirectory(m_localFolder);
}

void VLQPResourceManager::DownloadMetaData(const std::string& url,
                                           std::function<void(bool)> callback) {
    if (!m_downloadManager) {
        if (callback) callback(false);
        return;
    }
    // Runs on the incoming file, before the stored document is replaced. A text can parse without
    // error and still yield no metadata; that is refused too.
    auto parses = [](const fs::path& incoming) {
        auto text = ReadDocument(incoming);
        if (!text) return false;
        auto parsed = VLQPromoDataParser::ParseMetadata(*text);
        if (!parsed.ok()) VLQPromo::DebugLog("the downloaded metadata: " + parsed.error());
        return parsed.ok() && parsed.value().has_value();
    };
    m_downloadManager->StartDownload(META_FILENAME, DESTINATION_FOLDER, url, true,
                                     std::move(callback), parses);
}

std::optional<std::string> VLQPResourceManager::RequestMetaData() const {
    if (m_localFolder.empty()) return std::nullopt;
    return ReadDocument(fs::path(m_localFolder) / META_FILENAME);
}

// Compares the folder with the ads by file name. If the folder holds a.png and b.png and the ads
// name b.png and c.png, a.png is deleted and c.png downloaded.
void VLQPResourceManager::VerifyAdResources(const std::vector<VLQPromoAd>& ads) {
    if (m_localFolder.empty()) return;
    std::set<std::string> local;
    for (const auto& path : engine::Files::List(m_localFolder))
        if (engine::Files::IsFile(path)) local.insert(path.filename().string());
    std::set<std::string> remote;
    for (const auto& ad : ads) {
        remote.insert(ad.IconTexture.LocalFileName);
        remote.insert(ad.FullScreenTexture.LocalFileName);
    }
    // No ad names the metadata document, so without the exception it would be deleted with the
    // stale images.
    for (const auto& name : local)
        if (name != META_FILENAME && !remote.count(name))
            engine::Files::Delete(fs::path(m_localFolder) / name);
    // Two ads may share a missing image. The second request is then ignored by the download
    // manager while the first one runs.
    for (const auto& ad : ads) {
        if (!local.count(ad.IconTexture.LocalFileName)) StartImageDownload(ad.IconTexture);
        if (!local.count(ad.FullScreenTexture.LocalFileName))
            StartImageDownload(ad.FullScreenTexture);
    }
}

void VLQPResourceManager::StartImageDownload(const VLQPromoTexture& texture) {
    if (!m_downloadManager) return;
    m_downloadManager->StartDownload(
        texture.LocalFileName, DESTINATION_FOLDER, texture.URL, false,
        [](bool success) { VLQPromo::VLQPDownloadCompleteCallback(success); });
}

std::shared_ptr<engine::Sprite> VLQPResourceManager::RequestIconTexture(
    const VLQPromoTexture& texture) {
    // Without Initialise there is no pool, and the request gives null.
    return m_iconImagePool ? HandleTextureRequest(*m_iconImagePool, texture) : nullptr;
}

std::shared_ptr<engine::Sprite> VLQPResourceManager::RequestFullScreenTexture(
    const VLQPromoTexture& texture) {
    return m_mainImagePool ? HandleTextureRequest(*m_mainImagePool, texture) : nullptr;
}

void VLQPResourceManager::ReleaseIconTexture(const std::shared_ptr<engine::Sprite>& sprite) {
    if (m_iconImagePool) HandleTextureRelease(*m_iconImagePool, sprite);
}

void VLQPResourceManager::ReleaseFullScreenTexture(const std::shared_ptr<engine::Sprite>& sprite) {
    if (m_mainImagePool) HandleTextureRelease(*m_mainImagePool, sprite);
}

void VLQPResourceManager::HandleTextureRelease(VLQPromoTexturePool& pool,
                                               const std::shared_ptr<engine::Sprite>& sprite) {
    pool.ReleaseResource(sprite);
}

std::shared_ptr<engine::Sprite> VLQPResourceManager::HandleTextureRequest(
    VLQPromoTexturePool& pool, const VLQPromoTexture& texture) {
    if (pool.IsResourceLoaded(texture.LocalFileName))
        return pool.GetTextureFromResource(texture.LocalFileName);
    // Room is made before the file is looked at, so a pool full of referenced sprites returns null
    // without starting a download.
    if (!pool.PoolHasFreeSpace()) {
        auto unreferenced = pool.GetResourcessWithNoReference();
        if (unreferenced.empty() || !pool.FreeUpPoolSlot(unreferenced.front())) return nullptr;
    }
    const fs::path path = fs::path(m_localFolder) / texture.LocalFileName;
    if (!engine::Files::IsFile(path)) {
        // Views may ask again while the download runs: the manager drops repeated requests for a
        // name, and a later call finds the file.
        StartImageDownload(texture);
        return nullptr;
    }
    std::string why;
    // The size limit is the one downloads are held to, so an image accepted there is not turned
    // away here for its size.
    auto loaded = engine::LoadTextureFile(path, engine::GpuFormat::ETC2_RGBA8, &why,
                                          VLQPDownloadManager::kMaxFileBytes);
    if (!loaded) {
        VLQPromo::DebugLog("image " + texture.LocalFileName + " dropped: " + why);
        // With the broken file gone, the next request takes the missing-file path above and
        // fetches it anew. Left in place, it would fail to decode each time.
        engine::Files::Delete(path);
        return nullptr;
    }
    auto sprite = engine::Sprite::Create(loaded,
                                         engine::Rect{0, 0, static_cast<float>(loaded->width()),
                                                      static_cast<float>(loaded->height())},
                                         engine::Vector2{0, 0});
    if (!sprite) return nullptr;
    sprite->name = texture.LocalFileName;
    pool.AddResource(texture.LocalFileName, sprite);
    // Handed out through the pool, as for a sprite already loaded, so the first user's reference
    // is taken the same way as later ones.
    return pool.GetTextureFromResource(texture.LocalFileName);
}
