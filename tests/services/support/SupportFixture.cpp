/*
 * Builds the world that the support and web view tests run in, and drives it frame by frame. SetUp
 * loads the packaged defaults into settings_, writes them out as the settings file and only then
 * creates the managers. WriteSettings keeps editing that same map, so changes add up over a test.
 * StepUntil waits on the wall clock for work done on other threads, while Run uses up game time
 * without sleeping.
 */
#include "tests/services/support/SupportFixture.h"

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "framework/AppSettings.h"
#include "framework/CorvaneLocalizationMng.h"
#include "platform/sdk/AdvertisingIdClient.h"
#include "scenes/SupportTemplate.h"
#include "services/NotificationManager.h"

namespace supporttest {

void SupportWebTest::SetUp() {
    FrameworkTest::SetUp();
    if (HasFatalFailure()) return;
    engine::Screen::SetSize(1280, 720);
    engine::Application::SetProductName("Dravik Collection");
    auto text = engine::Files::ReadText(VH_SETTINGS_DEFAULTS);
    ASSERT_TRUE(text);
    auto defaults = nlohmann::json::parse(*text, nullptr, false);
    ASSERT_TRUE(defaults.is_object());
    // Only string members are copied, so a default of another type is absent from the file that
    // WriteSettings writes.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        if (it.value().is_string()) settings_[it.key()] = it.value().get<std::string>();
    WriteSettings({});
    platform::sdk::AdvertisingIdClient::ResetForTesting();
    platform::sdk::StudioUtilityPlugin::ResetForTesting();
    WebviewManager::SetStreamingAssetsPath(std::nullopt);
    MakeManagers();
}

void SupportWebTest::TearDown() {
    FrameworkTest::TearDown();
    AppSettings::Reload();
    platform::sdk::AdvertisingIdClient::ResetForTesting();
    WebviewManager::SetStreamingAssetsPath(std::nullopt);
}

void SupportWebTest::WriteSettings(const std::map<std::string, std::string>& members) {
    // The map outlives the call: a member erased here stays away until a later call sets it again.
    for (const auto& [k, v] : members) {
        if (v.empty())
            settings_.erase(k);
        else
            settings_[k] = v;
    }
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : settings_) j[k] = v;
    ASSERT_TRUE(engine::Files::WriteAtomic(engine::Files::Data("settings.json"), j.dump()));
    AppSettings::Reload();
}

void SupportWebTest::MakeManagers() {
    engine::GameObject* root = engine::GameObject::Create("AppManagers");
    // Added only when there is no instance yet, because this method can run more than once in a
    // test.
    if (!CorvaneLocalizationMng::instance()) root->AddComponent<CorvaneLocalizationMng>();
    account = root->AddComponent<FakeAccount>();
    scenes::AddSupportAndWebView(*root);
    web = WebviewManager::instance();
    support = ZendeskManager::instance();
    ASSERT_TRUE(web && support);
    // The flag is read at each call, so a test can flip it after the managers are built.
    web->isControllerMode = [this] { return controller; };

    // The reply toast, as the app places it.
    engine::GameObject* toastRoot = engine::GameObject::Create("Notifications");
    toastRoot->AddComponent<engine::Canvas>()->sortingOrder = 29000;
    engine::GameObject* toast = engine::GameObject::Create("Toast", toastRoot);
    toast->AddComponent<engine::Image>();
    engine::GameObject* label = engine::GameObject::Create("Text", toast);
    label->AddComponent<engine::Text>();
    // Hidden at first, so an active toast means that something has shown it since.
    toast->SetActive(false);
    toastRoot->AddComponent<NotificationManager>()->_toastUI = toast;
    Step();  // the managers' first frame
}

bool SupportWebTest::StepUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so one that already holds returns true without
    // a frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void SupportWebTest::Run(double seconds, double dt) {
    double left = seconds;
    // The last step is shortened: 0.05 s at 1/30 runs as 0.0333 and 0.0167. The small bound stops
    // rounding residue from adding another frame.
    while (left > 1e-9) {
        const double step = std::min(dt, left);
        world().Step(1, step);
        left -= step;
    }
}

void SupportWebTest::ClickGui(float x, float y) {
    const float h = static_cast<float>(engine::Screen::height());
    // The event system counts y from the bottom: at height 720, y = 20 becomes 700.
    if (auto* events = engine::EventSystem::current()) events->Click({x, h - y});
}

bool SupportWebTest::ClickUi(engine::Button* button) {
    auto* events = engine::EventSystem::current();
    if (!button || !events) return false;
    engine::UiTree::RebuildLayouts();
    const engine::Rect r = engine::RectLayout::ScreenRect(*button->gameObject());
    engine::GameObject* hit = events->Click(r.center());
    // The hit may be a child such as the button's label, so the parents are searched too.
    for (engine::GameObject* o = hit; o; o = o->parent())
        if (o == button->gameObject()) return true;
    return false;
}

std::string SupportWebTest::Screenshot(const std::string& name) {
    std::filesystem::create_directories(VH_SCREENSHOT_DIR);
    const std::string path = std::string(VH_SCREENSHOT_DIR) + "/" + name;
    engine::UiTree::RebuildLayouts();
    engine::SoftwareRenderer renderer;
    renderer.Render();
    std::string error;
    // A failed write is recorded without ending the test, and the path is returned either way.
    EXPECT_TRUE(renderer.WritePNG(path, &error)) << error;
    return path;
}

}  // namespace supporttest
