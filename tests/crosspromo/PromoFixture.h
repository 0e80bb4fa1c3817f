#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crosspromo/VLQPromo.h"
#include "crosspromo/VLQPromoModel.h"
#include "crosspromo/VLQPromoUI_FullScreenPlacement.h"
#include "crosspromo/VLQPromoUI_FullScreenView.h"
#include "crosspromo/VLQPromoUI_LaunchButton.h"
#include "engine/ui/EventSystem.h"
#include "servers/promo/PromoServer.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/player/PlayerDriver.h"

namespace vh::test {

// What the kit told the app, in order: "launch <ad> <n>", "requested <ad>", "view <ad>",
// "store <ad>", "close".
class RecordingPromoHandler : public IVLQPromoHandler {
public:
    bool canShow = true;
    bool openView = true;
    int canShowAsked = 0;
    std::vector<std::string> calls;

    bool CanShowLaunchButton() override {
        ++canShowAsked;
        return canShow;
    }
    void OnShowLaunchButton(const VLQPromoAd& ad, int32_t n) override {
        calls.push_back("launch " + ad.Name + " " + std::to_string(n));
    }
    bool OnFullScreenViewRequestedFromLaunchButton(const VLQPromoAd& ad) override {
        calls.push_back("requested " + ad.Name);
        return openView;
    }
    void OnShowFullScreenView(const VLQPromoAd& ad) override { calls.push_back("view " + ad.Name); }
    void OpenStorePage(const VLQPromoAd& ad) override { calls.push_back("store " + ad.Name); }
    void OnCloseFullScreenView() override { calls.push_back("close"); }
};

// One ad of a metadata document.
struct AdSpec {
    std::string name;
    std::string icon;  // image file names on the server (under /images/)
    std::string main;
    bool enabled = true;
    std::string store;  // "" gives a store link of its own
};

// The three advertised games whose images make_ad_images.sh draws.
std::vector<AdSpec> ThreeAds();

// A metadata document for app version 1.3.0 (router "promo_router": 1.0, 1.3 and 2.0, the
// chosen 1.3 naming "meta_v13"), the ads given with images on `imageBase`, and play texts in
// five languages; over 1,024 bytes as a real one is.
std::string MetadataDocument(const std::string& imageBase, const std::vector<AdSpec>& ads,
                             bool systemEnabled = true, const std::string& firstAd = "");

// Folder of the drawn ad images (build tree).
std::filesystem::path AdImagesDir();

// The kit's two views from their templates on a 1280 x 720 canvas, with an event system.
struct PromoViews {
    engine::GameObject* canvas = nullptr;
    engine::EventSystem* events = nullptr;
    VLQPromoUI_LaunchButton* button = nullptr;
    VLQPromoUI_FullScreenPlacement* placement = nullptr;
    VLQPromoUI_FullScreenView* view = nullptr;
};
PromoViews PlaceViews(engine::GameObject* backdrop = nullptr);

// A world on the manual clock with a 1280 x 720 screen, the promotion server on 127.0.0.1
// serving the drawn images and a settings file pointing both metadata hosts at it.
class PromoTest : public WorldTest {
protected:
    static constexpr double kTimeoutSeconds = 1.5;

    void SetUp() override;
    void TearDown() override;

    // Both metadata hosts at the server (or these origins), the download time-out short.
    void WriteSettings(const std::string& production, const std::string& development);
    VLQPromoConfiguration Config(bool developmentMode = false) const;
    std::string Metadata(const std::vector<AdSpec>& ads = ThreeAds(), bool enabled = true,
                         const std::string& firstAd = "") const;
    // Starts the kit with the standard metadata on the server and waits for its sync.
    void StartAndSync(const std::string& metadata);
    bool WaitForSync(double seconds = 5);
    std::filesystem::path Grid() const { return data_->path() / "grid"; }
    std::filesystem::path Incoming() const { return data_->path() / "grid_incoming"; }
    std::vector<std::string> GridFiles() const;
    // Requests the server got for paths below /images/.
    size_t ImageRequests() const;

    std::unique_ptr<vh::servers::PromoServer> server;
    std::shared_ptr<RecordingPromoHandler> handler;
    PlayerDriver player;
};

}  // namespace vh::test
