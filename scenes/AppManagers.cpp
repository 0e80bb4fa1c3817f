#include "scenes/AppManagers.h"

#include "backend/AccountManager.h"
#include "backend/CorvaneSDK.h"
#include "backend/CorvaneSettings.h"
#include "backend/ServicesManager.h"
#include "crosspromo/CrossPromoManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "framework/AudioController.h"
#include "framework/CorvaneLocalizationMng.h"
#include "framework/DelegateHandler.h"
#include "framework/EventManager.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyImageController.h"
#include "framework/MyImageLoader.h"
#include "framework/NetworkManager.h"
#include "input/GameInputController.h"
#include "input/PlayControllerEvents.h"
#include "multiplayer/MultiplayerManager.h"
#include "scenes/FrameworkManagers.h"
#include "scenes/StartupScenes.h"
#include "scenes/SupportTemplate.h"
#include "scenes/TemplateKit.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/AttManager.h"
#include "services/FirebaseManager.h"
#include "services/NotificationManager.h"
#include "services/WebviewManager.h"

namespace scenes {

namespace {

// The settings file names a backend host of its own (the built-in one has no server here).
bool BackendConfigured() {
    return CorvaneSettings::Load().backendHost != CorvaneSettings{}.backendHost;
}

// The reminders' manager on a canvas of its own, with the support-reply toast near the bottom
// of the screen (hidden until shown).
void BuildNotificationManager() {
    engine::GameObject* root = engine::GameObject::Create("Notifications");
    if (!root) return;
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 29000;  // over the dialogs, under the scene curtain
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    engine::GameObject* toast =
        kit::Child(*root, "Toast", {0.5f, 0}, {0.5f, 0}, {0, 96}, {820, 64});
    auto* panel = toast->AddComponent<engine::Image>();
    panel->color = {0.22f, 0.24f, 0.3f, 1};
    panel->raycastTarget = false;
    engine::Text* text = kit::Label(*kit::Child(*toast, "Text", {0, 0}, {1, 1}, {0, 0}, {-40, 0}),
                                    24, engine::TextAnchor::MiddleCenter);
    text->richText = false;
    toast->SetActive(false);
    auto* manager = root->AddComponent<NotificationManager>();
    manager->_toastUI = toast;
}

// What the splash screen does on the start-up path, for a run opened straight on a later scene
// (`--scene`), once the managers are awake (once per run): the legal links are refreshed
// (nothing waits for them), and with an age stored, consent given and no ad or tracking choice
// changed since, the outside services start. On the start-up path the splash does both itself.
class LaterSceneStart : public engine::Component {
public:
    void Start() override {
        auto* world = engine::World::Current();
        auto* scene = world ? world->activeScene() : nullptr;
        const std::string name = scene ? scene->name() : std::string();
        if (name == kLogoScene || name == kSplashScene) return;
        if (auto* web = WebviewManager::instance()) web->LoadLink(nullptr, nullptr);
        auto* account = AccountManager::instance();
        auto* att = AttManager::instance();
        if (account && att && account->UserAge() >= 0 && GameConfigs::ConsentAccepted() &&
            !GameConfigs::ConsentUpdated())
            att->RequestAuthorizationTracking(true);
    }
};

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
        if (!FirebaseManager::instance()) root->AddComponent<FirebaseManager>();
        if (!AdsManager::instance()) root->AddComponent<AdsManager>();
        // The start of the outside services after consent (the splash or the age gate runs
        // it; for a run opened on a later scene, LaterSceneStart).
        if (!AttManager::instance()) {
            root->AddComponent<AttManager>();
            root->AddComponent<LaterSceneStart>();
        }
        // The backend client first: the account and the game services talk through it. It
        // runs only against a backend the settings name (the local one on a desktop), so a
        // build without one sends nothing off the machine.
        if (!CorvaneSDK::instance() && BackendConfigured()) root->AddComponent<CorvaneSDK>();
        if (!AccountManager::instance()) root->AddComponent<AccountManager>();
        if (!ServicesManager::instance()) root->AddComponent<ServicesManager>();
        if (!PlayControllerEvents::Instance()) root->AddComponent<PlayControllerEvents>();
        if (!GameInputController::instance()) root->AddComponent<GameInputController>();
        if (!MultiplayerManager::Instance()) root->AddComponent<MultiplayerManager>();
        if (!CrossPromoManager::instance()) root->AddComponent<CrossPromoManager>();
        // The second string table (the support prompt's texts, the consent texts).
        if (!CorvaneLocalizationMng::instance()) root->AddComponent<CorvaneLocalizationMng>();
        AddSupportAndWebView(*root);
    }
    if (!NotificationManager::instance()) BuildNotificationManager();
    if (!MyImageController::Instance()) {
        engine::GameObject* images = engine::GameObject::Create("ControllerSprites");
        images->AddComponent<MyImageLoader>()->m_IsSplash = true;
        images->AddComponent<MyImageController>();
    }
}

}  // namespace scenes
