#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"
#include "framework/CorvaneMonoSingleton.h"

namespace engine {
class PngFileWriter;
class Sprite;
class Texture2D;
namespace net {
class Http;
}
}  // namespace engine

// One game of the router, as listed there.
struct CrossPromoObject {
    std::string ad_id;
    int32_t index = 0;  // position among the enabled entries: cache folder, frames, tile
    std::string storeLink;
    std::string url;  // the GIF
    bool enabled = false;
    int32_t width = 0;  // the GIF's size as the router gives it (may be 0 or negative)
    int32_t height = 0;
    std::string gifName;  // the tile's caption
};

// One decoded frame of an entry's GIF.
struct SpriteFrame {
    SpriteFrame(std::shared_ptr<engine::Texture2D> texture, float delay, int32_t indexFrame,
                int32_t indexCrossPromo);
    std::shared_ptr<engine::Texture2D> texture;
    float delay = 0;                         // seconds
    std::shared_ptr<engine::Sprite> sprite;  // the whole texture, centred, 100 px a unit
    int32_t indexFrame = 0;
    int32_t indexCrossPromo = 0;
    void UpdateSprite(std::shared_ptr<engine::Sprite> next) { sprite = std::move(next); }
};

// A frame as the tiles play it.
struct GifFrameRecord {
    enum class Disposal { RestoreToBackground };
    std::shared_ptr<engine::Texture2D> texture;
    float delay = 0;
    Disposal disposal = Disposal::RestoreToBackground;
};

// The frames of every entry, in the order they were added. Main thread.
class SpriteFrames {
public:
    static SpriteFrames& instance();
    std::vector<std::shared_ptr<SpriteFrame>> sprites;

    void Init();
    void AddSprite(std::shared_ptr<SpriteFrame> frame);
    std::vector<GifFrameRecord> GetGifFrame(int32_t indexCrossPromo) const;
    std::vector<std::shared_ptr<SpriteFrame>> GetSpriteFrame(int32_t indexCrossPromo) const;
    std::shared_ptr<SpriteFrame> GetSprite(int32_t indexFrame, int32_t indexCrossPromo) const;
    void UpdateSprite(SpriteFrame& frame, std::shared_ptr<engine::Sprite> sprite);
};

// A frame image's place in the cache: CrossPromo/<index>/CrossPromo_<indexFrame>.png.
struct SaveFileFrameJob {
    int32_t index = 0;
    int32_t indexFrame = 0;
    std::string path;
    SaveFileFrameJob(int32_t index, int32_t indexFrame);
};

// Fetches the list of the studio's other games (the router), downloads and decodes each one's
// GIF, keeps the frames in SpriteFrames for the main menu's strip and a copy under
// CrossPromo/ in the data directory for later and offline starts. A persistent manager; its
// work runs as routines on the main thread, the frame files are written by its writer thread,
// which it finishes and joins when it goes.
//
// The router's address is the setting "crossPromoRouter": an https address, plain http to
// 127.0.0.1, or a local file path (no "://"). Without it no router is fetched.
class CrossPromoManager : public CorvaneMonoSingleton<CrossPromoManager> {
public:
    static constexpr const char* kRouterSetting = "crossPromoRouter";
    static constexpr const char* kVersionKey = "version_cross_promo";
    static constexpr const char* kHasCacheKey = "HasGifCache";
    static constexpr const char* kCompletedKey = "CompletedCreateGif";
    static constexpr const char* kLanguageKey = "CompletedOnSystemLanguage";
    static constexpr const char* pathRouterMeta = "/CrossPromo/";
    static constexpr size_t kMaxGifBytes = size_t{8} << 20;
    static constexpr double kRequestTimeoutSeconds = 20;

    static inline std::string urlRouterMeta;
    // This run's frames of every entry are ready (raised only once they exist in this run; the
    // stored "CompletedCreateGif" keeps the last run's value for the offline start).
    static inline bool completedCreateGif = false;
    static void SetCompletedCreateGif(bool value);
    static bool storedCompletedCreateGif();
    static bool hasCached();
    static std::string cacheVersion();
    static bool needRedownload();
    // The device's language as the platform names it ("English").
    static std::string SystemLanguageName();
    // The entry URL pattern.
    static bool IsGifUrl(std::string_view url);

    CrossPromoManager();
    ~CrossPromoManager() override;

    const std::vector<CrossPromoObject>& listObj() const { return _listObj; }
    int32_t completeCount() const { return _completeDownloadCrossPromoGifCount; }
    // Router requests made in this run.
    int routerRequests() const { return routerRequests_; }
    // Waits until every frame file queued so far is on disk (tests, shutdown).
    void FlushFiles();
    engine::PngFileWriter& writer() { return *writer_; }

    void Awake() override;
    void Start() override;

private:
    struct FetchReply {
        bool done = false;
        bool ok = false;
        std::string body;
        std::string error;
    };
    engine::Routine Fetch(std::string url, size_t maxBytes, std::shared_ptr<FetchReply> reply);
    engine::Routine WaitCountryIndex();
    engine::Routine WaitNetworkConnect();
    engine::Routine DownloadRouterMeta();
    engine::Routine DownloadGif(CrossPromoObject entry);
    engine::Routine LoadGif(CrossPromoObject entry);
    engine::Routine LoadGifFromCache();
    void CountComplete(bool storeLanguage);

    std::vector<CrossPromoObject> _listObj;
    int32_t _completeDownloadCrossPromoGifCount = 0;
    int routerRequests_ = 0;
    bool cacheFallbackUsed_ = false;
    std::unique_ptr<engine::net::Http> http_;
    std::unique_ptr<engine::PngFileWriter> writer_;
};
