#include "framework/DialogOpener.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "framework/BaseGameDialog.h"
#include "framework/SceneController.h"

BaseGameDialog* DialogOpener::OpenDialog(const engine::Prefab& customTemplate,
                                         const std::string& customData) {
    engine::Log::Info("OpenDialog: " + customTemplate.name);
    dialogTemplate = customTemplate;
    dialogData = customData;
    return OpenDialog();
}

BaseGameDialog* DialogOpener::OpenDialog() {
    auto* sc = SceneController::instance();
    if (!sc) {
        engine::Log::Info("sceneController == null");
        return nullptr;
    }
    BaseGameScene* current = sc->CurrentGameScene();
    if (!current) {
        engine::Log::Info("sceneController.CurrentGameScene == null");
        return nullptr;
    }
    if (!current->IsLoaded()) {
        engine::Log::Info("!sceneController.CurrentGameScene.IsLoaded");
        return nullptr;
    }
    if (!dialogTemplate) {
        engine::Log::Error("OpenDialog: the template is empty");
        return nullptr;
    }
    engine::GameObject* obj = engine::Instantiate(dialogTemplate);
    if (!obj) return nullptr;
    obj->SetActive(true);
    obj->rect().localScale = {0, 0, 0};
    auto* dialog = obj->GetComponent<BaseGameDialog>();
    if (!dialog) {
        engine::Log::Error("OpenDialog: template '" + dialogTemplate.name + "' holds no dialog");
        engine::Destroy(obj);
        return nullptr;
    }
    engine::Ref<BaseGameDialog> keep(dialog);
    dialog->OnOpen(dialogData);
    if (!keep) return nullptr;
    engine::Log::Info("BaseGameDialog: " + dialog->name());
    return dialog;
}
