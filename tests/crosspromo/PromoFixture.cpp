/*
 * Builds the surroundings a cross-promotion test runs in: a metadata document, the kit's two views
 * on a canvas, and a local server with a settings file that points the kit at it. A test normally
 * places the views, makes a document from the running server's image address, and passes it to
 * StartAndSync, which publishes it, initialises the kit and steps the world until the sync ends.
 * The server and the recording handler made in SetUp are shared by these helpers, so none of them
 * works before SetUp has run.
 */
#include "tests/crosspromo/PromoFixture.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "crosspromo/VLQPromoSettings.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Canvas.h"
#include "framework/AppSettings.h"
#include "scenes/PromoKitTemplates.h"

namespace vh::test {

std::vector<AdSpec> ThreeAds() {
    return {{"comet", "comet_icon.png", "comet_main.jpg", true, ""},
            {"moss", "moss_icon.png", "moss_main.jpg", true, ""},
            {"tide", "tide_icon.png", "tide_main.jpg", true, ""}};
}

std::string MetadataDocument(const std::string& imageBase, const std::vector<AdSpec>& ads,
                             bool systemEnabled, const std::string& firstAd) {
    nlohmann::ordered_json doc;
    // The three sections differ so that a wrong choice shows: meta_v1 is off and has no ads,
    // meta_v2 has the ads but no FirstAd, and only meta_v13 carries the caller's systemEnabled and
    // firstAd.
    doc["promo_router"] = {{"1.0", "meta_v1"}, {"1.3", "meta_v13"}, {"2.0", "meta_v2"}};
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    for (const auto& ad : ads) names.push_back(ad.name);
    doc["meta_v1"] = {{"SystemEnabled", 0}, {"Ads", nlohmann::ordered_json::array()}};
    doc["meta_v13"] = {
        {"SystemEnabled", systemEnabled ? 1 : 0}, {"FirstAd", firstAd}, {"Ads", names}};
    doc["meta_v2"] = {{"SystemEnabled", "1"}, {"Ads", names}};
    doc["PressToPlayString"] = {{"default", "PLAY FOR FREE"}, {"en", "PLAY FOR FREE"},
                                {"fr", "JOUER GRATUITEMENT"}, {"de", "GRATIS SPIELEN"},
                                {"es", "JUEGA GRATIS"},       {"it", "GIOCA GRATIS"}};
    for (const auto& ad : ads) {
        // The ad's name is its key at the top level, so it must match the entry in Ads and must
        // not equal a section name such as "meta_v1", which it would overwrite. The main image
        // comes in three sizes told apart by file prefix: for comet, tablet_comet_main.jpg,
        // comet_main.jpg and large_comet_main.jpg, all of which the image folder has to hold.
        doc[ad.name] = {
            {"enabled", ad.enabled ? 1 : 0},
            {"storelink", ad.store.empty() ? "market://details?id=com.vlq." + ad.name : ad.store},
            {"iconimage", {{"width", 256}, {"height", 256}, {"url", imageBase + ad.icon}}},
            {"mainimages",
             {{{"width", 2048}, {"height", 1536}, {"url", imageBase + "tablet_" + ad.main}},
              {{"width", 1920}, {"height", 1080}, {"url", imageBase + ad.main}},
              {{"width", 2560}, {"height", 1440}, {"url", imageBase + "large_" + ad.main}}}}};
    }
    return doc.dump(2);
}

std::filesystem::path AdImagesDir() {
    return PROMO_AD_IMAGES_DIR;
}

PromoViews PlaceViews(engine::GameObject* backdrop) {
    PromoViews v;
    v.events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    v.canvas = engine::GameObject::Create("Canvas");
    v.canvas->AddComponent<engine::Canvas>();
    auto* scaler = v.canvas->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    // Parented before the two views, so it comes first among the canvas's children and lies behind
    // them.
    if (backdrop) backdrop->SetParent(v.canvas);
    auto* button = engine::Instantiate(scenes::PromoKitTemplates::LaunchButton(), v.canvas);
    auto* placement =
        engine::Instantiate(scenes::PromoKitTemplates::FullScreenPlacement(), v.canvas);
    v.button = button->GetComponent<VLQPromoUI_LaunchButton>();
    v.placement = placement->GetComponent<VLQPromoUI_FullScreenPlacement>();
    v.view = v.placement->m_FullScreenView.get();
    return v;
}

void PromoTest::SetUp() {
    WorldTest::SetUp();
    engine::Screen::SetSize(1280, 720);
    server = std::make_unique<vh::servers::PromoServer>();
    ASSERT_TRUE(server->running());
    ASSERT_TRUE(server->ServeFolder(AdImagesDir())) << AdImagesDir();
    // A failed assertion inside WriteSettings ends only that helper. SetUp still goes on to make
    // the handler, but the failure is recorded and the test body does not run.
    WriteSettings(server->url(), server->url());
    handler = std::make_shared<RecordingPromoHandler>();
}

// The world goes first, while the server its objects may still be using is alive. The reload comes
// last, so the next test does not start from this test's settings.
void PromoTest::TearDown() {
    WorldTest::TearDown();
    server.reset();
    AppSettings::Reload();
}

void PromoTest::WriteSettings(const std::string& production, const std::string& development) {
    nlohmann::ordered_json j;
    j[VLQPromoSettings::kMetadataHost] = production;
    j[VLQPromoSettings::kMetadataHostDev] = development;
    // Stored as text like the other values: 1.5 becomes "1.500000".
    j[VLQPromoSettings::kRequestTimeout] = std::to_string(kTimeoutSeconds);
    auto path = engine::Files::Data(AppSettings::kDataFile);
    ASSERT_TRUE(engine::Files::WriteAtomic(path, j.dump()));
    // Settings are read again here because the file was written after they may have been loaded;
    // the check below then proves that this file is the source.
    AppSettings::Reload();
    ASSERT_EQ(AppSettings::SourcePath(), path.string()) << "another settings file is in use";
}

VLQPromoConfiguration PromoTest::Config(bool developmentMode) const {
    VLQPromoConfiguration c;
    c.AppHandler = handler;
    c.PersistentDataPath = data_->path().string();
    c.LanguageId = "en";
    c.AppVersion = VLQPromoVersion(1, 3, 0);
    c.RouterPropertyName = "promo_router";
    c.DevelopmentMode = developmentMode;
    return c;
}

std::string PromoTest::Metadata(const std::vector<AdSpec>& ads, bool enabled,
                                const std::string& firstAd) const {
    return MetadataDocument(server->url("/images/"), ads, enabled, firstAd);
}

// The document is on the server before the kit starts, so the first download already finds it.
void PromoTest::StartAndSync(const std::string& metadata) {
    server->SetMetadata(metadata);
    VLQPromo::Initialise(Config());
    ASSERT_TRUE(WaitForSync());
}

// True means that no sync is running, not that one succeeded. Before Initialise it would be true
// at once, so call it afterwards.
bool PromoTest::WaitForSync(double seconds) {
    return StepUntil(
        world(), [] { return !VLQPromo::syncInProgress(); }, seconds);
}

std::vector<std::string> PromoTest::GridFiles() const {
    std::vector<std::string> out;
    for (const auto& p : engine::Files::List(Grid())) out.push_back(p.filename().string());
    // Sorted so that tests can compare with a fixed list whatever order the folder is listed in.
    std::sort(out.begin(), out.end());
    return out;
}

size_t PromoTest::ImageRequests() const {
    size_t n = 0;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // /images/moss_icon.png counts, /other/images/moss_icon.png does not.
    for (const auto& r : server->requests())
        if (r.path.rfind("/images/", 0) == 0) ++n;
    return n;
}

}  // namespace vh::test
