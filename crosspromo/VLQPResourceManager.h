#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/VLQPromoModel.h"
#include "crosspromo/VLQPromoTexturePool.h"

class VLQPDownloadManager;

// Owns the kit's image folder (grid/ under the data folder, with the metadata document) and
// the two sprite pools: launch-button icons and full-screen images.
class VLQPResourceManager {
public:
    static constexpr const char* DESTINATION_FOLDER = "grid";
    static constexpr const char* META_FILENAME = "settings.json";

    // Creates the pools with these capacities and the grid folder when missing.
    void Initialise(VLQPDownloadManager* downloadManager, int32_t iconPoolSize,
                    int32_t mainPoolSize);
    // Downloads the metadata into grid/settings.json. The new document replaces the old one
    // only when it arrived whole and parses; otherwise the old one stays and the callback
    // gets false.
    void DownloadMetaData(const std::string& url, std::function<void(bool)> callback);
    // The text of grid/settings.json; none when it is missing or too large to be one.
    std::optional<std::string> RequestMetaData() const;
    // Deletes the images no ad names and downloads the ones that are missing.
    void VerifyAdResources(const std::vector<VLQPromoAd>& ads);

    std::shared_ptr<engine::Sprite> RequestIconTexture(const VLQPromoTexture& texture);
    std::shared_ptr<engine::Sprite> RequestFullScreenTexture(const VLQPromoTexture& texture);
    void ReleaseIconTexture(const std::shared_ptr<engine::Sprite>& sprite);
    void ReleaseFullScreenTexture(const std::shared_ptr<engine::Sprite>& sprite);
    void HandleTextureRelease(VLQPromoTexturePool& pool,
                              const std::shared_ptr<engine::Sprite>& sprite);
    // The texture's sprite with one more reference: from the pool, else loaded from grid
    // (freeing the oldest unreferenced slot when the pool is full). None when the pool is full
    // of referenced sprites, when the file does not decode (it is deleted, to be downloaded
    // again) or when it is missing (its download starts; the view asks again later).
    std::shared_ptr<engine::Sprite> HandleTextureRequest(VLQPromoTexturePool& pool,
                                                         const VLQPromoTexture& texture);

    const std::string& localFolder() const { return m_localFolder; }
    VLQPromoTexturePool* iconPool() { return m_iconImagePool.get(); }
    VLQPromoTexturePool* mainPool() { return m_mainImagePool.get(); }

private:
    void StartImageDownload(const VLQPromoTexture& texture);

    std::string m_localFolder;
    std::unique_ptr<VLQPromoTexturePool> m_iconImagePool;
    std::unique_ptr<VLQPromoTexturePool> m_mainImagePool;
    VLQPDownloadManager* m_downloadManager = nullptr;
};
