#include "frontend/MainMenuScene.h"

#include "framework/GameManager.h"
#include "frontend/ChooseGameScene.h"
#include "frontend/RegionStart.h"
#include "services/ZendeskManager.h"

void MainMenuScene::OnEnable() {
    if (auto* gm = GameManager::instance()) gm->SetMainMenuScene(this);
    // Support starts with the menu, and with it the poll for replies to the player's requests.
    if (auto* support = ZendeskManager::instance()) support->onTriggerCSRequest(false);
}

void MainMenuScene::Update() {
    UpdateForcedUpdateDialog(*this);
    if (!dialogForceUpdateNewVersion && BackKeyPressedThisFrame()) OnBackButtonPressed();
}

void MainMenuScene::OnBackButtonPressed() {
    if (GetCurrentDialog()) CloseCurrentDialog(BaseGameDialog::BUTTON_ACTION_CLOSE);
}
