#include "scenes/MainMenu.h"

#include "backend/AccountManager.h"
#include "backend/CorvaneSDK.h"
#include "backend/CorvaneSettings.h"
#include "backend/ServicesManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "framework/AudioController.h"
#include "framework/DelegateHandler.h"
#include "framework/EventManager.h"
#include "framework/GameManager.h"
#include "framework/MyImageController.h"
#include "framework/MyImageLoader.h"
#include "framework/NetworkManager.h"
#include "frontend/MainMenuScene.h"
#include "frontend/RegionStart.h"
#include "input/GameInputController.h"
#include "input/PlayControllerEvents.h"
#include "multiplayer/MultiplayerManager.h"
#include "scenes/FrameworkManagers.h"
#include "scenes/SaveLoadTemplates.h"
#include "scenes/TemplateKit.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/WebviewManager.h"

namespace scenes {

namespace {

// The settings file names a backend host of its own (the built-in one has no server here).
bool BackendConfigured() {
    return CorvaneSettings::Load().backendHost != CorvaneSettings{}.backendHost;
}

}  // namespace

void BuildAppManagers() {
    if (!GameManager::instance()) BuildFrameworkManagers();
    if (!AccountManager::instance() || !GameInputController::instance()) {
        engine::GameObject* root = engine::GameObject::Create("AppManagers");
        if (!root) return;
        if (!DelegateHandler::Instance()) root->AddComponent<DelegateHandler>();
        if (!EventManager::instance()) root->AddComponent<EventManager>();
        if (!NetworkManager::instance()) root->AddComponent<NetworkManager>();
        if (!AnalyticsManager::instance()) root->AddComponent<AnalyticsManager>();
        if (!AdsManager::instance()) root->AddComponent<AdsManager>();
        // The backend client first: the account and the game services talk through it. It
        // runs only against a backend the settings name (the local one on a desktop), so a
        // build without one sends nothing off the machine.
        if (!CorvaneSDK::instance() && BackendConfigured()) root->AddComponent<CorvaneSDK>();
        if (!AccountManager::instance()) root->AddComponent<AccountManager>();
        if (!ServicesManager::instance()) root->AddComponent<ServicesManager>();
        if (!PlayControllerEvents::Instance()) root->AddComponent<PlayControllerEvents>();
        if (!GameInputController::instance()) root->AddComponent<GameInputController>();
        if (!MultiplayerManager::Instance()) root->AddComponent<MultiplayerManager>();
        if (!WebviewManager::instance()) root->AddComponent<WebviewManager>();
    }
    if (!MyImageController::Instance()) {
        engine::GameObject* images = engine::GameObject::Create("ControllerSprites");
        images->AddComponent<MyImageLoader>()->m_IsSplash = true;
        images->AddComponent<MyImageController>();
    }
}

void BuildMainMenuScene(engine::Scene&) {
    BuildAppManagers();
    MainMenuScene* menu = BuildScreenCanvas<MainMenuScene>();
    if (!menu) return;
    engine::GameObject& root = *menu->gameObject();
    auto* region = root.AddComponent<RegionStart>();
    region->mainMenu = menu;
    region->dialogStartGameTemplate = SaveLoadTemplates::StartDialog();
    menu->_regionStart = region;
    root.AddComponent<SceneMusic>()->clip = engine::AudioClip::Load("Sounds/music_menu");

    kit::LocalizedLabel(*kit::Child(root, "Title", {0, 1}, {1, 1}, {0, -120}, {0, 120}), 64,
                        engine::TextAnchor::MiddleCenter, "_MAIN_MENU_TITLE");
    kit::BuiltButton start = kit::MakeButton(root, "ButtonStart", {0.5f, 0.5f}, {0, -60},
                                             {420, 100}, "_MAIN_MENU_START");
    kit::OnClick(start.button, region, [](RegionStart& r) { r.OnStartButtonClicked(); });
}

}  // namespace scenes
