// The services in the app's own main menu: a reminder that falls due while it is open shows its
// banner over the menu, and the support-reply toast; the screenshots of both are written to
// build/screenshots. And the real app, which starts none of the outside services (that waits
// for the consent screens): it sends nothing, also with a collector named in its settings.
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "platform/sdk/LocalNotifications.h"
#include "scenes/MainMenu.h"
#include "services/AnalyticsManager.h"
#include "services/FirebaseManager.h"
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
    SetNow(Utc(2026, 3, 12, 16, 20));
    OpenMainMenu();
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
            settings.string() + " " + VH_APP + " --headless --frames 300 --data " + data.string() +
            " --screenshot " + shot);
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_NE(run.output.find("app: ran 300 frames"), std::string::npos) << run.output;
        EXPECT_TRUE(engine::Files::IsFile(shot));
        EXPECT_EQ(collector.posts(), 0u) << "nothing goes out";
        EXPECT_FALSE(engine::Files::Exists(data / "Collector")) << "nor into the files";
        EXPECT_FALSE(engine::Files::Exists(data / "Device")) << "no device id was even made";
    }
}

}  // namespace
