#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

// A version of two to four dot-separated non-negative integers ("1.2", "1.2.5", "1.2.5.7").
// Versions compare part by part; a missing part ranks below any present one (1.2 < 1.2.0).
class VLQPromoVersion {
public:
    VLQPromoVersion() = default;  // 0.0
    // Parts below 0 count as missing (from the first such part on).
    VLQPromoVersion(int32_t major, int32_t minor, int32_t build = -1, int32_t revision = -1);
    // None for anything but two to four parts of decimal digits that each fit an int32.
    static std::optional<VLQPromoVersion> Parse(std::string_view text);

    int32_t major() const { return major_; }
    int32_t minor() const { return minor_; }
    int32_t build() const { return build_; }        // -1 when missing
    int32_t revision() const { return revision_; }  // -1 when missing
    std::string ToString() const;

    // Member order is the comparison order; -1 ranks a missing part first.
    auto operator<=>(const VLQPromoVersion&) const = default;

private:
    int32_t major_ = 0;
    int32_t minor_ = 0;
    int32_t build_ = -1;
    int32_t revision_ = -1;
};

// One image of an ad: where it is downloaded from, its size in pixels, and the file name it
// is kept under in the kit's image folder.
struct VLQPromoTexture {
    VLQPromoTexture() = default;
    VLQPromoTexture(std::string url, float width, float height);

    std::string URL;
    engine::Vector2 Resolution;
    std::string LocalFileName;

    // The 32-bit FNV-1a hash of the URL's bytes in upper-case hexadecimal without leading
    // zeros: the same name for the same URL in every run.
    static std::string FileNameFor(std::string_view url);
};

// An advertised game.
struct VLQPromoAd {
    VLQPromoAd() = default;
    VLQPromoAd(std::string name, VLQPromoTexture icon, VLQPromoTexture fullScreen,
               std::string storeURL);

    std::string Name;
    VLQPromoTexture IconTexture;
    VLQPromoTexture FullScreenTexture;
    std::string StoreURL;
};

struct VLQPromoIconConfig {
    // The name of the ad the launch button shows first; none when the document names none.
    std::optional<std::string> FirstAd = std::string();
};

// The parsed metadata document.
struct VLQPromoMetaData {
    bool IsSystemEnabled = false;
    std::optional<std::string> PressToPlayString;  // in the configured language
    VLQPromoIconConfig launchButtonMeta;
    std::vector<VLQPromoAd> allAds;  // the usable ads, in document order
};

// The app's side of the kit. The kit calls it on the main thread.
class IVLQPromoHandler {
public:
    virtual ~IVLQPromoHandler() = default;
    // Whether the launch button may appear now.
    virtual bool CanShowLaunchButton() = 0;
    // The launch button now shows this ad's icon; `impression` counts its showings since the
    // button was enabled, from 0.
    virtual void OnShowLaunchButton(const VLQPromoAd& ad, int32_t impression) = 0;
    // The launch button was pressed while showing this ad; true opens the full-screen view.
    virtual bool OnFullScreenViewRequestedFromLaunchButton(const VLQPromoAd& ad) = 0;
    // The full-screen view now shows this ad.
    virtual void OnShowFullScreenView(const VLQPromoAd& ad) = 0;
    // The play button was pressed for this ad: the app opens its store page.
    virtual void OpenStorePage(const VLQPromoAd& ad) = 0;
    virtual void OnCloseFullScreenView() = 0;
};

// What the app starts the kit with (VLQPromo::Initialise).
struct VLQPromoConfiguration {
    std::shared_ptr<IVLQPromoHandler> AppHandler;
    std::string PersistentDataPath;  // the folder under which the kit keeps its files
    std::string LanguageId;          // key of the play button's text
    VLQPromoVersion AppVersion;
    std::string RouterPropertyName;  // name of the version router in the metadata
    bool DevelopmentMode = false;    // the development metadata server
    bool DebugOutput = false;        // the kit's debug lines reach the engine log
};
