#include "frontend/MainMenuScene.h"

#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "frontend/ChooseGameScene.h"
#include "frontend/RegionStart.h"
#include "saves/GameSave.h"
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

void MainMenuScene::ChangeRomLanguage(const std::string& romCode) {
    if (romCode == "none") return;
    engine::Prefs::SetString("key_rom_language", romCode);
    // The ROM name keeps the title: "ROMs/R_{n}" + code, n counted from 1.
    GameConfigs::selectedRomName =
        "ROMs/R_" + std::to_string(GameConfigs::indexGame() + 1) + romCode;
    if (auto* store = GameSave::Instance()) store->SetCurrentSaveLanguage(romCode);
}

void MainMenuScene::OnOrientationChange() {}
