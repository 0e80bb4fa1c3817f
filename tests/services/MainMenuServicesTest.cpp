// The services in the app's own main menu: a reminder that falls due while it is open shows its
// banner over the menu, and the support-reply toast; the ad banner at the bottom of the menu and
// the interstitial over it; the screenshots go to build/screenshots. And the real app: before the
// age and consent are settled it starts none of the outside services and sends nothing, also with
// a collector named in its settings; with them settled it starts them, and the pause menu shows
// the banner.
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/video/VideoPlayer.h"
#include "framework/GameConfigs.h"
#include "platform/sdk/AdsSdk.h"
#include "platform/sdk/LocalNotifications.h"
#include "scenes/MainMenu.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/AttManager.h"
#include "services/FirebaseManager.h"
#include "services/KestrelAdsBannerController.h"
#include "services/KestrelAdsInterstitialController.h"
#include "services/NotificationManager.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/Shell.h"

namespace {

namespace sdk = platform::sdk;
using svc::Utc;

// Pixels of the frame inside a screen rectangle (lower-left origin) that differ from `other`.
int Differing(const engine::Texture2D& a, const std::vector<uint8_t>& other, int x0, int y0, int x1,
              int y1) {
    const auto& p = a.GetRawTextureData();
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * a.width() + x) * 4;
            if (std::abs(int(p[i]) - int(other[i])) + std::abs(int(p[i + 1]) - int(other[i + 1])) +
                    std::abs(int(p[i + 2]) - int(other[i + 2])) >
                30)
                ++n;
        }
    return n;
}

class MainMenuServicesTest : public svc::ServicesTest {
protected:
    void OpenMainMenu() {
        engine::Screen::SetSize(1280, 720);
        engine::Scenes::Register(scenes::kMainMenuScene, &scenes::BuildMainMenuScene);
        world().LoadSceneNow(scenes::kMainMenuScene);
        Frame(3);
        // Past the logo's intro, with the background clip stopped: the menu's picture holds
        // still.
        Run(1.6);
        for (auto* video : world().FindObjectsOfType<engine::VideoPlayer>()) video->Stop();
        Frame();
        analytics = AnalyticsManager::instance();
        firebase = FirebaseManager::instance();
        notifications = NotificationManager::instance();
        ASSERT_TRUE(analytics && firebase && notifications);
    }
    std::string Shot(const std::string& name) {
        const std::filesystem::path dir = VH_SCREENSHOT_DIR;
        engine::Files::CreateDirectory(dir);
        return (dir / name).string();
    }
};

TEST_F(MainMenuServicesTest, ADueReminderShowsItsBannerOverTheMainMenuAndTheToastItsText) {
    OpenMainMenu();
    SetNow(Utc(2026, 3, 12, 16, 20));
    // As the splash and then the main menu will: the start after consent, then the reminders.
    GiveConsent(true);
    StartServices();
    ASSERT_TRUE(FrameUntil([&] { return firebase->isFBinit != 0; }));
    notifications->ReScheduleNotifications();
    ASSERT_EQ(sdk::LocalNotifications::scheduled().size(), 7u);
    Run(1);

    engine::SoftwareRenderer renderer;
    const std::vector<uint8_t> before = renderer.Render().GetRawTextureData();

    // An hour later the first reminder falls due while the menu is open.
    SetNow(Utc(2026, 3, 12, 17, 20, 1));
    Frame();
    ASSERT_TRUE(sdk::LocalNotifications::banner());
    const auto& withBanner = renderer.Render();
    std::string error;
    ASSERT_TRUE(renderer.WritePNG(Shot("reminder_banner.png"), &error)) << error;
    // Drawn at the top of the screen, over the menu; the rest of the menu as it was.
    EXPECT_GT(Differing(withBanner, before, 300, 600, 980, 700), 20000);
    EXPECT_LT(Differing(withBanner, before, 0, 0, 1280, 400), 200);

    Run(4.5);
    EXPECT_FALSE(sdk::LocalNotifications::banner()) << "gone after a few seconds";
    notifications->ShowZDToastMessage();
    Frame();
    const auto& withToast = renderer.Render();
    ASSERT_TRUE(renderer.WritePNG(Shot("support_reply_toast.png"), &error)) << error;
    EXPECT_GT(Differing(withToast, before, 340, 70, 940, 125), 15000);
    Run(4.1);
    EXPECT_LT(Differing(renderer.Render(), before, 0, 0, 1280, 720), 200) << "the toast is gone";
}

// As the main menu will place them: the banner set up centred (no promotion frames yet) and shown
// once its set-up has finished, at the bottom of the menu; the new game's interstitial over the
// whole screen, finished after its countdown. Screenshots of both go to build/screenshots.
TEST_F(MainMenuServicesTest, TheBannerAtTheBottomOfTheMenuAndTheInterstitialOverIt) {
    OpenMainMenu();
    ads = AdsManager::instance();
    att = AttManager::instance();
    ASSERT_TRUE(ads && att);
    GiveConsent(true);
    svc::Awaiter* splash = StartAfterConsent(true);
    ASSERT_TRUE(FrameUntil([&] { return splash->done && sdk::AdsSdk::loaded("video"); }));
    engine::SoftwareRenderer renderer;
    const std::vector<uint8_t> before = renderer.Render().GetRawTextureData();

    KestrelAdsBannerController* banner = ads->bannerController.get();
    ASSERT_NE(banner, nullptr);
    banner->SetUp(
        true, 0, [banner] { banner->Show(); }, nullptr, nullptr, nullptr);
    ASSERT_TRUE(FrameUntil([] { return sdk::AdsSdk::bannerVisible(); }));
    Frame(2);
    const auto& withBanner = renderer.Render();
    std::string error;
    ASSERT_TRUE(renderer.WritePNG(Shot("banner_main_menu.png"), &error)) << error;
    const auto rect = sdk::AdsSdk::bannerRect();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->y, 0) << "at the bottom";
    EXPECT_NEAR(rect->x + rect->width / 2, 640, 1) << "centred";
    EXPECT_GT(Differing(withBanner, before, static_cast<int>(rect->x), 0,
                        static_cast<int>(rect->x + rect->width), static_cast<int>(rect->height)),
              static_cast<int>(rect->width * rect->height / 3));
    EXPECT_LT(Differing(withBanner, before, 0, static_cast<int>(rect->height) + 2, 1280, 720), 200)
        << "the menu above it as it was";

    banner->Destroy();  // the start region does before a game
    bool finished = false, done = false;
    ads->interstitialController->ShowAdsInterstitial([&] { finished = true; }, nullptr, nullptr,
                                                     [&] { done = true; });
    ASSERT_TRUE(FrameUntil([] { return sdk::AdsSdk::showing().has_value(); }));
    Frame(2);
    const auto& withAd = renderer.Render();
    ASSERT_TRUE(renderer.WritePNG(Shot("interstitial.png"), &error)) << error;
    EXPECT_GT(Differing(withAd, before, 0, 0, 1280, 720), 1280 * 720 / 2)
        << "over the whole screen";
    Run(sdk::AdsSdk::kInterstitialSeconds + 0.2);
    ASSERT_TRUE(sdk::AdsSdk::PressClose());
    ASSERT_TRUE(FrameUntil([&] { return done; }));
    EXPECT_TRUE(finished);
    EXPECT_LT(Differing(renderer.Render(), before, 0, 0, 1280, 720), 200) << "the menu again";
}

class AppServicesTest : public svc::ServicesTest {};

TEST_F(AppServicesTest, TheAppStartsNoOutsideServiceAndSendsNothing) {
    collector::CollectorServer collector;
    ASSERT_TRUE(collector.ok());
    vh::test::TempDir dir;
    const auto settings = dir / "settings.json";
    nlohmann::json j = {{"collectorAddress", collector.address()},
                        {"attributionDevKey", kKey},
                        {"notificationPluginClass", "com.varnhold.notify.NotifyPermissionPlugin"}};
    ASSERT_TRUE(engine::Files::WriteAtomic(settings, j.dump()));
    for (bool consentStored : {false, true}) {
        SCOPED_TRACE(consentStored ? "consent stored" : "first run");
        const auto data = dir / (consentStored ? "data-consent" : "data-first");
        engine::Files::CreateDirectory(data);
        if (consentStored) {
            const auto mine = engine::Prefs::path();
            engine::Prefs::Open(data / "prefs.json");
            engine::Prefs::SetInt(GameConfigs::KEY_CONSENT_ACCEPTED, 1);
            engine::Prefs::SetInt("AppOpen", 3);
            engine::Prefs::Save();
            engine::Prefs::Open(mine);
        }
        const std::string shot = (data / "shot.png").string();
        auto run = vh::test::Shell(
            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "
            "VARNHOLD_SETTINGS=" +
            settings.string() + " " + VH_APP + " --headless --scene MainMenu --frames 300 --data " +
            data.string() + " --screenshot " + shot);
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_NE(run.output.find("app: ran 300 frames"), std::string::npos) << run.output;
        EXPECT_TRUE(engine::Files::IsFile(shot));
        EXPECT_EQ(collector.posts(), 0u) << "nothing goes out";
        EXPECT_FALSE(engine::Files::Exists(data / "Collector")) << "nor into the files";
        EXPECT_FALSE(engine::Files::Exists(data / "Device")) << "no device id was even made";
    }
}

// The real app with an age and consent stored, as the age gate leaves them: the outside services
// start, and a player who goes into a game and pauses it sees the banner at the bottom of the
// pause menu; the ad network got the child-directed stack. With the ad choice changed since, the
// start waits for the age gate: nothing goes out and no banner shows.
TEST_F(AppServicesTest, WithConsentStoredThePauseMenuShowsTheBanner) {
    collector::CollectorServer collector;
    ASSERT_TRUE(collector.ok());
    vh::test::TempDir dir;
    const auto settings = dir / "settings.json";
    // The packaged settings (the ad network's game ids among them), sending to the collector.
    auto packaged = engine::Files::ReadText(std::filesystem::path(VH_APP).parent_path() /
                                            "settings.default.json");
    ASSERT_TRUE(packaged);
    nlohmann::json j = nlohmann::json::parse(*packaged, nullptr, false);
    ASSERT_TRUE(j.is_object());
    j["collectorAddress"] = collector.address();
    ASSERT_TRUE(engine::Files::WriteAtomic(settings, j.dump()));
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "ad choice changed" : "consent in place");
        const size_t postsBefore = collector.posts();
        const auto data = dir / (changed ? "data-changed" : "data-consent");
        engine::Files::CreateDirectory(data);
        const auto mine = engine::Prefs::path();
        engine::Prefs::Open(data / "prefs.json");
        engine::Prefs::SetInt("KEY_USER_AGE", 30);
        engine::Prefs::SetInt(GameConfigs::KEY_CONSENT_ACCEPTED, 1);
        if (changed) engine::Prefs::SetInt(GameConfigs::KEY_CONSENT_UPDATED, 1);
        engine::Prefs::Save();
        engine::Prefs::Open(mine);

        // Main menu, start dialog, 1 Player, the tutorial ended by the back key, the pause
        // menu with its walk-through dismissed.
        const std::string shot = (data / "paused.png").string();
        auto run = vh::test::Shell(
            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy VARNHOLD_SETTINGS=" +
            settings.string() + " " + VH_APP + " --headless --scene MainMenu --frames 520 --data " +
            data.string() +
            " --keys enter@60,enter@120,escape@200,escape@260,enter@340 --screenshot " + shot);
        ASSERT_EQ(run.code, 0) << run.output;

        // The banner's strip: 600 x 92 at the bottom centre of the 1280 x 720 picture.
        auto bytes = engine::Files::ReadAll(shot);
        auto img = bytes ? engine::ImageConversion::Decode(*bytes) : std::nullopt;
        ASSERT_TRUE(img);
        const int bpp = img->format == engine::TextureFormat::RGBA32 ? 4 : 3;
        int white = 0;
        for (int y = 0; y < 90; ++y)  // rows from the bottom up
            for (int x = 340; x < 940; ++x) {
                const uint8_t* p = &img->pixels[(static_cast<size_t>(y) * img->width + x) * bpp];
                if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
            }
        const auto ads = collector.recordsOf("ads");
        if (changed) {
            EXPECT_LT(white, 2000) << "no banner";
            EXPECT_EQ(collector.posts(), postsBefore) << "nothing goes out";
        } else {
            EXPECT_GT(white, 20000) << "the banner over the pause menu";
            EXPECT_EQ(run.output.find("[AttManager] online services"), std::string::npos);
            ASSERT_EQ(ads.size(), 4u) << "three records and the start";
            EXPECT_EQ(ads[3].name, "initialize");
            EXPECT_EQ(ads[3].params[0],
                      (std::pair<std::string, std::string>{"stack", "child_directed"}))
                << "the ad choice a fresh install has";
            EXPECT_FALSE(collector.recordsOf("attribution").empty());
        }
    }
}

}  // namespace
