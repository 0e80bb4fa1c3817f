/*
 * Builds a main menu scene in code and gives the region tests their set-up, tear-down and query
 * helpers. SetUp resets process-wide state, registers the menu scene and a small recording game
 * scene, then loads the menu and waits until it has settled. When a test starts play, the
 * recording scene appends to the static starts list, which is how the test learns that play began,
 * in which mode and from which save. TearDown registers the full game scene builder again and
 * repeats the resets.
 */
#include "tests/frontend/regions/RegionsFixture.h"

#include <filesystem>

#include "backend/CorvaneSDK.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Image.h"
#include "framework/GameConfigs.h"
#include "framework/MyLocalizationManager.h"
#include "input/GameInputController.h"
#include "saves/GameSave.h"
#include "scenes/AppManagers.h"
#include "scenes/ControlsTemplates.h"
#include "scenes/FrameworkManagers.h"
#include "scenes/GameScene.h"
#include "scenes/PauseMenuTemplate.h"
#include "scenes/SaveLoadTemplates.h"
#include "scenes/SettingsTemplates.h"
#include "scenes/TemplateKit.h"
#include "services/AnalyticsManager.h"

namespace regionstest {

namespace {

using engine::GameObject;
namespace kit = scenes::kit;

// The app managers are built before the canvas and its regions. Every button is centred and 80
// high, with y offsets 100 apart from 100 down to -300, so a gap of 20 keeps them from
// overlapping. If no MainMenuScene comes back, the scene stays without buttons.
void BuildRegionsMenu(engine::Scene&) {
    scenes::BuildAppManagers();
    MainMenuScene* menu = scenes::BuildScreenCanvas<MainMenuScene>();
    if (!menu) return;
    GameObject& root = *menu->gameObject();

    auto* start = kit::Child(root, "RegionStart", {0, 0}, {1, 1})->AddComponent<RegionStart>();
    start->SetMainMenu(menu);
    start->prefabStartGame = scenes::SaveLoadTemplates::StartDialog();
    // The button hangs under the menu root and not under its region, so tests reach it by the
    // plain name "ButtonStart". The region only gets a reference to the button's object.
    kit::BuiltButton startButton =
        kit::MakeButton(root, "ButtonStart", {0.5f, 0.5f}, {0, 0}, {300, 80}, "_MAIN_MENU_START");
    start->_btnRectTransform = startButton.object;
    kit::OnClick(startButton.button, start, [](RegionStart& r) { r.OnBtnStartClicked(); });
    menu->_regionStart = start;

    auto* settings =
        kit::Child(root, "RegionSettings", {0, 0}, {1, 1})->AddComponent<RegionSettings>();
    settings->_prefabSetting = scenes::SettingsTemplates::Settings();
    kit::BuiltButton settingsButton =
        kit::MakeButton(root, "ButtonSettings", {0.5f, 0.5f}, {0, -100}, {300, 80}, "Settings");
    settings->_btnRectTransform = settingsButton.object;
    // The handler keeps an engine::Ref to the menu and reads it at the press, not when the handler
    // is made.
    kit::OnClick(settingsButton.button, settings,
                 [m = engine::Ref<MainMenuScene>(menu)](RegionSettings& r) {
                     r.OnBtnSettingsClicked(m.get());
                 });

    auto* controls = kit::Child(root, "RegionControls", {0, 0}, {1, 1})
                         ->AddComponent<RegionControlsAndLeaders>();
    controls->_prefabDialogControl = scenes::ControlsTemplates::Controls();
    controls->_prefabDialogControllerMapping = scenes::ControlsTemplates::ControllerMapping();
    kit::BuiltButton controlsButton =
        kit::MakeButton(root, "ButtonControls", {0.5f, 0.5f}, {0, -200}, {300, 80}, "");
    controls->_btnRectTransform = controlsButton.object;
    controls->_btnHighScore = controlsButton.button;
    controlsButton.label->gameObject()->SetName("Label");
    // Placed off centre on purpose: the controls test later expects x 0 with y still 3, which
    // shows that the region moved the label.
    controlsButton.label->gameObject()->rect().anchoredPosition = {40, 3};
    controls->_labelLeaderboard = controlsButton.label;
    controls->_leaderboardIcon =
        kit::Picture(*controlsButton.object, "Icon", {0, 0.5f}, {30, 0}, {40, 40}, kit::kText);
    kit::OnClick(controlsButton.button, controls,
                 [](RegionControlsAndLeaders& r) { r.OnBtnSocialClicked(""); });

    auto* news =
        kit::Child(root, "RegionNews", {0, 0}, {1, 1})->AddComponent<RegionNewsAndCredits>();
    kit::BuiltButton newsButton =
        kit::MakeButton(root, "ButtonNews", {0.5f, 0.5f}, {0, -300}, {300, 80}, "News");
    news->_btnRectTransform = newsButton.object;
    news->_alertNews =
        kit::Picture(*newsButton.object, "Alert", {1, 1}, {-10, -10}, {24, 24}, {1, 0.2f, 0.2f, 1})
            ->gameObject();
    kit::OnClick(newsButton.button, news, [](RegionNewsAndCredits& r) { r.OnBtnNewsClicked(); });

    auto* subscription =
        kit::Child(root, "RegionSubscription", {0, 0}, {1, 1})->AddComponent<RegionSubscription>();
    kit::BuiltButton signUp =
        kit::MakeButton(root, "ButtonSignUp", {0.5f, 0.5f}, {0, 100}, {300, 80}, "Sign up");
    subscription->_btnSignUp = signUp.object;
    kit::OnClick(signUp.button, subscription,
                 [](RegionSubscription& r) { r.OnBtnSignUpPressed(""); });
}

}  // namespace

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

void RegionsTest::SetUp() {
    BackendTest::SetUp();
    // These statics outlive a single test, so they are put back before the scene loads and its
    // components read them.
    engine::InputSystem::ResetForTesting();
    MyLocalizationManager::ResetForTesting();
    engine::Application::ResetForTesting();
    engine::Screen::SetSize(1280, 720);
    GameSave::ResetForTesting();
    GameConfigs::LoadConfig();
    GameInputController::currentInputMode = InputMode::TOUCH;
    // The list is static and would otherwise still hold the starts of an earlier test.
    starts.clear();
    engine::Scenes::Register(kMenuScene, &BuildRegionsMenu);
    // Loading the game scene here only records how play was entered. A missing save store gives an
    // empty path and a missing manager gives PlayingMode::None, so the builder never dereferences
    // null.
    engine::Scenes::Register(scenes::kGameScene, [](engine::Scene&) {
        auto* saves = GameSave::Instance();
        auto* manager = GameManager::instance();
        starts.push_back(
            {saves ? saves->CurFilePath() : "", manager ? manager->ModePlay() : PlayingMode::None});
    });
    world().LoadSceneNow(kMenuScene);
    Step();  // the screen registers one frame after its load
    sdk = CorvaneSDK::instance();
    ASSERT_NE(sdk, nullptr);
    ASSERT_NE(menu(), nullptr);
    ASSERT_TRUE(Settle());
    // Cleared only after settling, so requests made while the menu started up are not counted in a
    // test.
    backend->ClearRequests();
}

void RegionsTest::TearDown() {
    // Undoes the recording builder from SetUp, so later tests in the same process get the full
    // game scene.
    engine::Scenes::Register(scenes::kGameScene, &scenes::BuildGameScene);
    BackendTest::TearDown();
    GameSave::ResetForTesting();
    // Some tests switch this static to HANDHELD.
    GameInputController::currentInputMode = InputMode::TOUCH;
    engine::InputSystem::ResetForTesting();
    MyLocalizationManager::ResetForTesting();
    engine::Application::ResetForTesting();
}

// Null both when there is no game manager and when its menu scene is of another type, so region()
// can pass that null on.
MainMenuScene* RegionsTest::menu() {
    return gm() ? dynamic_cast<MainMenuScene*>(gm()->MainMenuScene()) : nullptr;
}

void RegionsTest::SetOnline(bool online) {
    engine::Application::SetInternetReachability(
        online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
               : engine::NetworkReachability::NotReachable);
}

// Walks the whole event list and compares names, not types. Without an analytics manager the
// result is 0.
int RegionsTest::Reported(const std::string& event) const {
    auto* analytics = AnalyticsManager::instance();
    if (!analytics) return 0;
    int n = 0;
    for (const auto& e : analytics->mListEvent)
        if (AnalyticsManager::NameOf(e.Type) == event) ++n;
    return n;
}

std::string RegionsTest::Shot(const std::string& name) {
    const std::filesystem::path dir = VH_SCREENSHOT_DIR;
    engine::Files::CreateDirectory(dir);
    engine::SoftwareRenderer renderer;
    const std::string path = (dir / name).string();
    // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. The path
    // is therefore returned even when the write fails.
    EXPECT_TRUE(
        engine::Files::WriteAtomic(path, engine::ImageConversion::EncodeToPNG(renderer.Render())));
    return path;
}

}  // namespace regionstest
