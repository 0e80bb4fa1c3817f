#include "frontend/ChooseGameScene.h"

#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "framework/DialogConfirmation.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"

void UpdateForcedUpdateDialog(BaseGameScene& scene) {
    if (engine::Prefs::GetInt(GameConfigs::KEY_IS_NEW_VERSION_AVAILABLE, 0) == 1 &&
        !scene.isCallingShowDialogUpdate)
        scene.StartCoroutine(scene.ShowDialogUpdateNewVersion());
    if (scene.dialogForceUpdateNewVersion && BaseGameScene::BackKeyPressedThisFrame())
        engine::Application::Quit();
}

void ChooseGameScene::OnEnable() {
    if (auto* gm = GameManager::instance()) gm->SetChooseGameScene(this);
}

void ChooseGameScene::Update() {
    UpdateForcedUpdateDialog(*this);
}
