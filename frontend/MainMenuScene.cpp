#include "frontend/MainMenuScene.h"

#include "framework/GameManager.h"
#include "frontend/ChooseGameScene.h"
#include "frontend/RegionStart.h"

void MainMenuScene::OnEnable() {
    if (auto* gm = GameManager::instance()) gm->SetMainMenuScene(this);
}

void MainMenuScene::Update() {
    UpdateForcedUpdateDialog(*this);
    if (!dialogForceUpdateNewVersion && BackKeyPressedThisFrame()) OnBackButtonPressed();
}

void MainMenuScene::OnBackButtonPressed() {
    if (GetCurrentDialog()) CloseCurrentDialog(BaseGameDialog::BUTTON_ACTION_CLOSE);
}
