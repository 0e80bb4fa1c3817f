/*
 * Gives the two-player dialogs their common steps: messages, the menu's button lock, login,
 * opening a dialog and starting play. The manager, menu, hub and start region are looked up on
 * each call and not kept, so a call made while one is absent skips that step.
 */
#include "frontend/MultiplayerDialogKit.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UiTypes.h"
#include "framework/BaseGameDialog.h"
#include "framework/DialogOpener.h"
#include "framework/GameConfigs.h"
#include "framework/MyLocalizationManager.h"
#include "framework/SceneController.h"
#include "frontend/RegionStart.h"
#include "multiplayer/MultiplayerManager.h"

namespace multiplayer_dialogs {

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

// Without a menu nothing counts as locked.
bool MenuLocked() {
    auto* gm = GameManager::instance();
    BaseGameScene* menu = gm ? gm->MainMenuScene() : nullptr;
    return menu && menu->lockAllButtons();
}

void ClearMenuLockLater() {
    auto* gm = GameManager::instance();
    BaseGameScene* menu = gm ? gm->MainMenuScene() : nullptr;
    if (!menu) return;
    // The menu may be destroyed before the delay ends, so the callback tests a Ref.
    engine::Ref<BaseGameScene> keep(menu);
    menu->CallActionDelay(
        [keep] {
            if (keep) keep->SetLockAllButtons(false);
        },
        kLockClearSeconds);
}

void ShowConnection(const std::string& key) {
    if (auto* gm = GameManager::instance())
        gm->CreateConfirmationDialog("", kConnectionTitle, L(key), nullptr,
                                     static_cast<int>(engine::TextAnchor::MiddleCenter));
}

std::string ServerKey(const std::string& message) {
    // An empty message falls back to the general error key, so the caller has a key to show.
    return message.empty() ? std::string(kServerError) : message;
}

void ShowPlain(const std::string& key) {
    if (auto* gm = GameManager::instance())
        gm->CreateConfirmationDialog("", L(key), false, nullptr);
}

void SendLogin() {
    if (auto* hub = MultiplayerManager::Instance())
        hub->sendLogin(GameConfigs::GameCode, GameConfigs::GameClientVersion);
}

void StartPlay(PlayingMode mode) {
    auto* gm = GameManager::instance();
    // The mode is set before StartCorvane, so that play starts with it already in place.
    if (gm) gm->SetModePlay(mode);
    if (auto* region = engine::FindObjectOfType<RegionStart>())
        region->StartCorvane("");
    else
        engine::Log::Error("two-player dialogs: no start region to start play from");
}

BaseGameDialog* Open(const engine::Prefab& dialogTemplate, const std::string& data) {
    auto* gm = GameManager::instance();
    DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
    // Callers must expect null when there is no manager or opener.
    return opener ? opener->OpenDialog(dialogTemplate, data) : nullptr;
}

}  // namespace multiplayer_dialogs
