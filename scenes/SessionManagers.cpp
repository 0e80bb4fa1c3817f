/*
 * Fills in missing managers by testing for a live singleton before adding its component, so
 * managers already running are not duplicated. The framework group comes first, then the session
 * root, then the controller sprites. A live GameInputController ends the function before the
 * second and third groups are looked at.
 */
#include "scenes/SessionManagers.h"

#include "backend/AccountManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "framework/DelegateHandler.h"
#include "framework/EventManager.h"
#include "framework/GameManager.h"
#include "framework/MyImageController.h"
#include "framework/MyImageLoader.h"
#include "input/GameInputController.h"
#include "input/PlayControllerEvents.h"
#include "multiplayer/MultiplayerManager.h"
#include "scenes/FrameworkManagers.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"

namespace scenes {

void BuildSessionManagers() {
    // The play mode is set only on a GameManager made here; one that was already live keeps the
    // mode it has.
    if (!GameManager::instance()) {
        if (engine::GameObject* managers = BuildFrameworkManagers())
            if (auto* gm = managers->GetComponent<GameManager>())
                gm->SetModePlay(PlayingMode::Single);
    }
    if (GameInputController::instance()) return;
    // A scene root: its singletons keep it across scene loads when they wake.
    engine::GameObject* root = engine::GameObject::Create("SessionManagers");
    if (!root) return;
    if (!AccountManager::instance()) root->AddComponent<AccountManager>();
    if (!EventManager::instance()) root->AddComponent<EventManager>();
    if (!DelegateHandler::Instance()) root->AddComponent<DelegateHandler>();
    if (!PlayControllerEvents::Instance()) root->AddComponent<PlayControllerEvents>();
    // Added without a check of its own, since the early return above has already established that
    // none is live.
    root->AddComponent<GameInputController>();
    if (!MultiplayerManager::Instance()) root->AddComponent<MultiplayerManager>();
    if (!AnalyticsManager::instance()) root->AddComponent<AnalyticsManager>();
    if (!AdsManager::instance()) root->AddComponent<AdsManager>();
    if (!MyImageController::Instance()) {
        engine::GameObject* images = engine::GameObject::Create("ControllerSprites");
        images->AddComponent<MyImageLoader>()->m_IsSplash = true;
        images->AddComponent<MyImageController>();
    }
}

}  // namespace scenes
